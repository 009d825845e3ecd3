import { IDBObjectStore } from 'fake-indexeddb';
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { base } from '../core/base';
import { baseNeuve } from '../core/baseNeuve';
import { moduleParTable } from '../core/catalogue';
import { CodesAutomatiques } from '../core/codesAutomatiques';
import { enregistrerNouvellesFiches } from '../core/enregistrementNouvellesFiches';
import type { Acteur, Fiche } from '../core/fiche';
import { ordonnerChaine, verifierChaineJournal } from '../core/journal';
import { enregistrerAvecConflit } from '../core/mutations';
import { RAISON_STOCKAGE_PLEIN } from '../core/echecStockage';
import { enregistrerLignes, messageBilanImport } from './csvImport';
import { lignesDepuisTexte } from './csvLecture';

const T = 'budget_participatif_civora';
const m5 = moduleParTable(T)!;
const awa: Acteur = { identifiant: 'awa', role: 'proprietaire' };

const journal = async () => ordonnerChaine(await base().journal.orderBy('horodatage').toArray());

const putOrigine = IDBObjectStore.prototype.put;

beforeEach(async () => {
  await baseNeuve();
});

afterEach(() => {
  IDBObjectStore.prototype.put = putOrigine;
});

describe('CSV import into the database', () => {
  const fichier = (n: number) =>
    `Mairie, Zone ou Tiers;Montant prévu\n${Array.from({ length: n }, (_, i) => `tiers ${i};${i}`).join('\n')}`;

  it(
    'imports 1,200 rows in several transactions, one CREATION each, with a chain that verifies and unique codes',
    { timeout: 60_000 },
    async () => {
      const lecture = lignesDepuisTexte(m5, fichier(1200));
      if (!lecture.ok) throw new Error(lecture.message);
      let lots = 0;
      const bilan = await enregistrerLignes(m5, lecture.lignes, {
        enregistrerLot: (fiches) => (lots++, enregistrerNouvellesFiches({ table: T, fiches, acteur: awa })),
      });
      expect(lots).toBeGreaterThan(1);
      expect(bilan.enregistrees).toBe(1200);
      const fiches = await base().tableModule(T).toArray();
      expect(fiches).toHaveLength(1200);
      expect(new Set(fiches.map((f) => f.code_piece)).size).toBe(1200);
      const entrees = await journal();
      expect(entrees.filter((e) => e.action === 'CREATION')).toHaveLength(1200);
      expect(new Set(entrees.map((e) => e.cible))).toEqual(new Set(fiches.map((f) => `${T}:${f.id}`)));
      expect(await verifierChaineJournal()).toEqual({ intact: true, total: 1200 });
    },
  );

  it('stores the same records and journal entries as saving each row on its own', { timeout: 60_000 }, async () => {
    // One clock for both runs: the automatic codes then follow the same sequence.
    const maintenant = new Date(Date.UTC(2026, 4, 2, 9));
    const texte = `Mairie, Zone ou Tiers;Montant prévu;Colonne inconnue\n${Array.from({ length: 700 }, (_, i) => `« tiers » ${i};${i % 3 === 0 ? 'x' : `1 ${i}`};z`).join('\n')}`;
    const lire = () => {
      const lecture = lignesDepuisTexte(m5, texte, maintenant);
      if (!lecture.ok) throw new Error(lecture.message);
      return lecture.lignes;
    };
    // Everything but what is new on each save (ids, operations, times and the hashes over them).
    const contenu = async () => {
      const fiches = await base().tableModule(T).toArray();
      const parId = new Map(fiches.map((f) => [f.id, f]));
      const entrees = ordonnerChaine(await base().journal.orderBy('horodatage').toArray());
      return entrees.map((e) => {
        const fiche: Partial<Fiche> = { ...parId.get(e.cible.slice(T.length + 1)) };
        expect(fiche.cree_le).toBe(fiche.modifie_le);
        expect(Object.keys(e).sort()).toEqual([
          'action',
          'cible',
          'details',
          'hash_courant',
          'hash_precedent',
          'horodatage',
          'id',
          'utilisateur',
        ]);
        delete fiche.id;
        delete fiche.op_uuid;
        delete fiche.cree_le;
        delete fiche.modifie_le;
        return { fiche, action: e.action, utilisateur: e.utilisateur, details: e.details };
      });
    };

    const bilan = await enregistrerLignes(m5, lire(), {
      enregistrerLot: (fiches) => enregistrerNouvellesFiches({ table: T, fiches, acteur: awa }),
    });
    expect(bilan).toMatchObject({ enregistrees: 700, illisibles: 234 });
    expect(await verifierChaineJournal()).toEqual({ intact: true, total: 700 });
    const parLots = await contenu();

    await baseNeuve();
    const lignes = lire();
    const codes = new CodesAutomatiques(m5);
    for (let i = 0; i < lignes.nombre; i++) {
      expect((await enregistrerAvecConflit({ table: T, fiche: lignes.ligne(i, codes).fiche, acteur: awa })).ok).toBe(true);
    }
    expect(await verifierChaineJournal()).toEqual({ intact: true, total: 700 });
    const uneParUne = await contenu();
    expect(parLots).toHaveLength(700);
    expect(parLots).toEqual(uneParUne);
  });

  it('stopped after the first batch, keeps exactly what was saved, journalled and chained', { timeout: 60_000 }, async () => {
    const lecture = lignesDepuisTexte(m5, fichier(1500));
    if (!lecture.ok) throw new Error(lecture.message);
    let annule = false;
    const bilan = await enregistrerLignes(m5, lecture.lignes, {
      enregistrerLot: async (fiches) => {
        const n = await enregistrerNouvellesFiches({ table: T, fiches, acteur: awa });
        annule = true;
        return n;
      },
      interrompu: () => annule,
    });
    expect(bilan.interrompu).toBe(true);
    expect(bilan.enregistrees).toBeGreaterThan(0);
    expect(bilan.enregistrees).toBeLessThan(1500);
    expect(await base().tableModule(T).count()).toBe(bilan.enregistrees);
    expect(await verifierChaineJournal()).toEqual({ intact: true, total: bilan.enregistrees });
    const montants = (await base().tableModule(T).toArray()).map((f) => Number(f.montant_attendu)).sort((a, b) => a - b);
    expect(montants).toEqual(Array.from({ length: bilan.enregistrees }, (_, i) => i));
  });

  it('on a disk that fills up midway, says how many rows were not saved and that the disk is full', { timeout: 60_000 }, async () => {
    let place = 400;
    IDBObjectStore.prototype.put = function (this: IDBObjectStore, ...args: Parameters<IDBObjectStore['put']>) {
      if (this.name === T && --place < 0) throw new DOMException('Espace insuffisant', 'QuotaExceededError');
      return putOrigine.apply(this, args);
    };
    const lecture = lignesDepuisTexte(m5, fichier(1000));
    if (!lecture.ok) throw new Error(lecture.message);
    const bilan = await enregistrerLignes(m5, lecture.lignes, {
      enregistrerLot: (fiches) => enregistrerNouvellesFiches({ table: T, fiches, acteur: awa }),
    });
    const stockees = await base().tableModule(T).count();
    expect(stockees).toBeGreaterThan(0);
    expect(bilan).toMatchObject({ enregistrees: stockees, nonEnregistrees: 1000 - stockees, raisonNonEnregistrees: RAISON_STOCKAGE_PLEIN });
    expect(messageBilanImport(bilan, lecture.lignes)).toContain(`ligne(s) non enregistrée(s) : ${RAISON_STOCKAGE_PLEIN}`);
  });
});
