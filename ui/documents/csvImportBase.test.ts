import Dexie from 'dexie';
import { beforeEach, describe, expect, it } from 'vitest';
import { base, fermerBase, NOM_BASE } from '../core/base';
import { moduleParTable } from '../core/catalogue';
import { enregistrerLotDepuisEcran } from '../core/enregistrementLotEcran';
import type { Acteur } from '../core/fiche';
import { verifierChaineJournal } from '../core/journal';
import { enregistrerLignes } from './csvImport';
import { lignesDepuisTexte } from './csvLecture';

const T = 'budget_participatif_civora';
const m5 = moduleParTable(T)!;
const awa: Acteur = { identifiant: 'awa', role: 'proprietaire' };

const journal = () => base().journal.orderBy('horodatage').toArray();

beforeEach(async () => {
  fermerBase();
  await Dexie.delete(NOM_BASE);
});

describe('CSV import into the database', () => {
  const fichier = (n: number) => `Mairie, Zone ou Tiers;Montant prévu\n${Array.from({ length: n }, (_, i) => `tiers ${i};${i}`).join('\n')}`;

  it('imports 1,200 rows in several transactions, one CREATION each, with a chain that verifies and unique codes', { timeout: 60_000 }, async () => {
    const lecture = lignesDepuisTexte(m5, fichier(1200));
    if (!lecture.ok) throw new Error(lecture.message);
    let lots = 0;
    const bilan = await enregistrerLignes(m5, lecture.lignes, {
      enregistrerLot: (fiches) => (lots++, enregistrerLotDepuisEcran({ table: T, fiches, acteur: awa })),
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
  });

  it('stopped after the first batch, keeps exactly what was saved, journalled and chained', { timeout: 60_000 }, async () => {
    const lecture = lignesDepuisTexte(m5, fichier(1500));
    if (!lecture.ok) throw new Error(lecture.message);
    let annule = false;
    const bilan = await enregistrerLignes(m5, lecture.lignes, {
      enregistrerLot: async (fiches) => {
        const n = await enregistrerLotDepuisEcran({ table: T, fiches, acteur: awa });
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
});
