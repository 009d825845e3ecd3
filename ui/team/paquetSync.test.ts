import Dexie from 'dexie';
import { IDBFactory } from 'fake-indexeddb';
import { afterAll, beforeEach, describe, expect, it } from 'vitest';
import { base, fermerBase, lireTombstones, tablesModules } from '../core/base';
import { conflitsEnAttente, viderConflits, type Conflit } from '../core/conflitsEnAttente';
import { enregistrerFiche, supprimerFiches } from '../core/enregistrements';
import { chargerExemples } from '../core/exemples';
import type { Acteur, Fiche, Tombstone } from '../core/fiche';
import { ordonnerChaine, verifierChaineJournal } from '../core/journal';
import { MAX_TOMBSTONES } from '../core/tombstones';
import {
  construirePaquet,
  FICHES_PAR_TRANCHE,
  importerFichierPaquet,
  importerPaquet,
  nomFichierPaquet,
  type PaquetSync,
} from './paquetSync';
import { appliquerMutationsTirees } from './mutationsTirees';
import { definirResolveurWifi, resoudreConflit, type ChoixConflit } from './resolutionConflits';
import { messageConflitResolu } from './textesSync';

const T = 'gouvernance_actes_quartier';
const awa: Acteur = { identifiant: 'awa', role: 'proprietaire' };
const origine = Dexie.dependencies.indexedDB;
let installations: Record<'A' | 'B', IDBFactory>;

/** Works on one of two separate installations (two browsers' databases). */
function sur(nom: 'A' | 'B'): void {
  fermerBase();
  Dexie.dependencies.indexedDB = installations[nom];
}

beforeEach(() => {
  installations = { A: new IDBFactory(), B: new IDBFactory() };
  viderConflits();
  sur('A');
});

afterAll(() => {
  fermerBase();
  Dexie.dependencies.indexedDB = origine;
});

/** The packet as it travels: through its JSON text. */
const transporter = async (): Promise<unknown> => JSON.parse(JSON.stringify(await construirePaquet()));
const lire = (id: string, table = T) => base().tableModule(table).get(id);
const journal = async () => ordonnerChaine(await base().journal.orderBy('horodatage').toArray()).map((e) => [e.action, e.cible, e.details]);
const zeros = { ok: true, ajoutes: 0, remplaces: 0, supprimes: 0, conflits: 0 };

describe('export', () => {
  it('carries samples and tombstones but never training records, under its file name', async () => {
    await chargerExemples(awa);
    await enregistrerFiche(T, { id: 'reelle', nom_administre: 'Ba' }, awa);
    await enregistrerFiche(T, { id: 'exercice', nom_administre: 'Essai' }, awa, true);
    await supprimerFiches(T, ['partie'], awa);
    const p: PaquetSync = await construirePaquet(new Date(Date.UTC(2026, 0, 2)));
    expect(Object.keys(p.tables)).toEqual(tablesModules());
    expect(p.tables[T].map((f) => f.id).sort()).toEqual(['ex-module1-1', 'ex-module1-2', 'ex-module1-3', 'reelle']);
    expect(p).toMatchObject({ version_format: 1, genere_le: '2026-01-02T00:00:00.000Z', tombstones: [{ table: T, id: 'partie' }] });
    expect(p.appareil_emetteur).toMatch(/\S/);
    expect(nomFichierPaquet(new Date(1767225600123))).toBe('sync-cvr-1767225600123.json');
  });
});

describe('import', () => {
  it('changes nothing when a packet comes back to the installation that made it', async () => {
    await chargerExemples(awa);
    await supprimerFiches(T, ['ex-module1-2'], awa);
    const paquet = await transporter();
    const avant = await base().tableModule(T).toArray();
    const entrees = (await journal()).length;
    expect(await importerPaquet(paquet, awa)).toMatchObject({
      ...zeros,
      message: 'Synchronisation : 0 ajouté(s), 0 mis à jour, 0 supprimé(s), 0 conflit(s) à arbitrer.',
    });
    expect(await base().tableModule(T).toArray()).toEqual(avant);
    expect(await journal()).toHaveLength(entrees);
  });

  it('adds and replaces records as they came, and keeps deleted here the copy it deleted when a packet still holds it', async () => {
    await enregistrerFiche(T, { id: 'r1', nom_administre: 'Ba' }, awa);
    await enregistrerFiche(T, { id: 'r2', nom_administre: 'Diop' }, awa);
    const ancien = await transporter();
    sur('B');
    await importerPaquet(ancien, awa);
    await enregistrerFiche(T, { id: 'r1', nom_administre: 'Ba Awa' }, awa);
    const recent = await transporter();
    const r1 = await lire('r1');
    sur('A');
    await supprimerFiches(T, ['r2'], awa);
    expect(await importerPaquet(recent, awa)).toMatchObject({ ...zeros, remplaces: 1 });
    expect(await lire('r1')).toEqual(r1);
    // The other side never deleted r2, but holds the very copy deleted here: it stays deleted,
    // and its marker goes on to tell the other side.
    expect(await lire('r2')).toBeUndefined();
    expect((await lireTombstones()).map((t) => t.id)).toEqual(['r2']);
  });

  it.each<[ChoixConflit, string | undefined, Partial<typeof zeros>]>([
    ['local', undefined, { supprimes: 1 }],
    ['distant', 'Diop Awa', { remplaces: 1 }],
  ])(
    'asks a person about a copy changed elsewhere since the copy deleted here; (%s) settles it on both sides',
    async (choix, garde, chezB) => {
      await enregistrerFiche(T, { id: 'r2', nom_administre: 'Diop' }, awa);
      const commun = await transporter();
      sur('B');
      await importerPaquet(commun, awa);
      await enregistrerFiche(T, { id: 'r2', nom_administre: 'Diop Awa' }, awa);
      const change = await transporter();
      sur('A');
      await supprimerFiches(T, ['r2'], awa);
      // Neither side saw the other's change: restoring the copy would undo the deletion unseen.
      expect(await importerPaquet(change, awa)).toMatchObject({ ...zeros, conflits: 1 });
      expect(await lire('r2')).toBeUndefined();
      const [conflit] = conflitsEnAttente();
      expect(conflit).toMatchObject({ id: 'r2', source: 'paquet', suppression: true, distant: { nom_administre: 'Diop Awa' } });
      viderConflits();
      expect(await resoudreConflit(conflit, choix, awa)).toMatchObject({ ok: true });
      expect((await lire('r2'))?.nom_administre).toBe(garde);
      expect(await importerPaquet(change, awa)).toMatchObject(zeros);
      const deA = await transporter();
      sur('B');
      expect(await importerPaquet(deA, awa)).toMatchObject({ ...zeros, ...chezB });
      expect((await lire('r2'))?.nom_administre).toBe(garde);
    },
  );

  it('deletes what the other side deleted unchanged, sets aside what was edited here since, and merges the other tombstones', async () => {
    await enregistrerFiche(T, { id: 'r1', nom_administre: 'Ba' }, awa);
    await enregistrerFiche(T, { id: 'r2', nom_administre: 'Diop' }, awa);
    const paquet = await transporter();
    sur('B');
    await importerPaquet(paquet, awa);
    await supprimerFiches(T, ['r1', 'r2', 'jamais-vu'], awa);
    const suppressions = (await transporter()) as { tombstones: Tombstone[] };
    suppressions.tombstones.push({ table: 'table_inconnue', id: 'x', deleted_at: '', deleted_by: '' });
    sur('A');
    await enregistrerFiche(T, { id: 'r1', nom_administre: 'Ba modifié' }, awa);
    await supprimerFiches(T, ['locale'], awa);
    expect(await importerPaquet(suppressions, awa)).toMatchObject({ ...zeros, supprimes: 1, conflits: 1 });
    expect(await lire('r2')).toBeUndefined();
    expect(await lire('r1')).toMatchObject({ nom_administre: 'Ba modifié' });
    expect(conflitsEnAttente()).toMatchObject([
      { id: 'r1', source: 'paquet', suppressionDistante: true, local: { nom_administre: 'Ba modifié' } },
    ]);
    // r1 is still here: its marker would say otherwise.
    expect((await lireTombstones()).map((t) => `${t.table}:${t.id}`)).toEqual([
      `${T}:locale`,
      `${T}:r2`,
      `${T}:jamais-vu`,
      'table_inconnue:x',
    ]);
    expect((await journal()).at(-1)).toEqual(['SYNC_TOMBSTONES', 'sync_locale', 'nb=1']);
    expect(await verifierChaineJournal()).toMatchObject({ intact: true });

    // Taking the other side's version is its deletion.
    expect((await resoudreConflit(conflitsEnAttente()[0], 'distant', awa)).ok).toBe(true);
    expect(await lire('r1')).toBeUndefined();
  });

  /** The packet as the version before this one wrote it: no histories, no seen versions. */
  const sansHistoires = (paquet: unknown): unknown => {
    const p = paquet as PaquetSync;
    for (const fiches of Object.values(p.tables)) for (const f of fiches) delete f.ops_anterieures;
    for (const t of p.tombstones) delete t.ops_vues;
    return p;
  };

  // Installation B edits f twice and deletes g; meanwhile a collaborator's edits of f and g
  // were accepted on the Wi-Fi and applied here. Version numbers cannot tell: B's f is at 3,
  // the local one at 2.
  it.each<[string, boolean, (p: unknown) => unknown, Partial<typeof zeros>]>([
    ['edits made here since B copied: conflicts, nothing overwritten', true, (p) => p, { conflits: 2 }],
    ['nothing changed here since B copied: B replaces and deletes', false, (p) => p, { remplaces: 1, supprimes: 1 }],
    ['a packet from the version before is judged by numbers, as it was', true, sansHistoires, { remplaces: 1, supprimes: 1 }],
  ])('%s', async (_nom, modifieesIci, format, attendu) => {
    const f = await enregistrerFiche(T, { id: 'f', nom_administre: 'Ba' }, awa);
    const g = await enregistrerFiche(T, { id: 'g', nom_administre: 'Diop' }, awa);
    const commun = await transporter();
    sur('B');
    await importerPaquet(commun, awa);
    await enregistrerFiche(T, { id: 'f', nom_administre: 'Ba (B)' }, awa);
    await enregistrerFiche(T, { id: 'f', nom_administre: 'Ba (B) bis' }, awa);
    await supprimerFiches(T, ['g'], awa);
    const deB = format(await transporter());
    sur('A');
    if (modifieesIci) {
      const tiree = (fiche: Fiche, nom: string) => ({
        op_uuid: `op-tel-${fiche.id}`,
        type: 'upsert',
        table: T,
        record: { ...fiche, nom_administre: nom, op_uuid: `op-tel-${fiche.id}`, version_enregistrement: 2 },
        utilisateur: 'binta',
        version_precedente: 1,
        op_precedente: fiche.op_uuid,
      });
      expect(await appliquerMutationsTirees([tiree(f, 'Ba (téléphone)'), tiree(g, 'Diop (téléphone)')])).toMatchObject({ appliquees: 2 });
    }
    const avant = await base().tableModule(T).toArray();
    expect(await importerPaquet(deB, awa)).toMatchObject({ ...zeros, ...attendu });
    if (attendu.conflits) {
      expect(await base().tableModule(T).toArray()).toEqual(avant);
      expect(conflitsEnAttente()).toMatchObject([
        { id: 'g', suppressionDistante: true, local: { nom_administre: 'Diop (téléphone)' } },
        {
          id: 'f',
          local: { nom_administre: 'Ba (téléphone)', version_enregistrement: 2 },
          distant: { nom_administre: 'Ba (B) bis', version_enregistrement: 3 },
        },
      ]);
    } else {
      expect(await lire('f')).toMatchObject({ nom_administre: 'Ba (B) bis', version_enregistrement: 3 });
      expect(await lire('g')).toBeUndefined();
    }
  });

  it('classifies a table larger than one slice record by record, whatever the order of its ids', async () => {
    const fiche = (i: number, nom = `N${i}`): Fiche => ({
      id: `f${i}`,
      op_uuid: `op-${i}`,
      version_enregistrement: 1,
      cree_le: '2026-01-01T00:00:00.000Z',
      modifie_le: '2026-01-01T00:00:00.000Z',
      est_formation: false,
      est_exemple: false,
      nom_administre: nom,
    });
    const [a, b, c] = [5, FICHES_PAR_TRANCHE + 7, FICHES_PAR_TRANCHE * 2];
    await base()
      .tableModule(T)
      .bulkPut([fiche(a), fiche(b), fiche(c)].map((f) => ({ ...f, op_uuid: 'ici' })));
    // Newest ids first: the slices are cut in id order, the conflicts come in the packet's order.
    const entrantes = Array.from({ length: FICHES_PAR_TRANCHE * 2 + 3 }, (_, i) =>
      i === b || i === c ? fiche(i, 'autre') : fiche(i),
    ).reverse();
    expect(await importerPaquet({ tables: { [T]: entrantes } }, awa)).toMatchObject({
      ok: true,
      ajoutes: entrantes.length - 3,
      remplaces: 0,
      conflits: 2,
    });
    expect(conflitsEnAttente().map((conflit) => conflit.id)).toEqual([`f${c}`, `f${b}`]);
    expect(await base().tableModule(T).count()).toBe(entrantes.length);
  }, 30_000);

  it('keeps the last 2000 tombstones: the 2001st pushes the oldest out', async () => {
    const marque = (i: number): Tombstone => ({ table: T, id: `t${i}`, deleted_at: '2026-01-01T00:00:00.000Z', deleted_by: 'b' });
    await supprimerFiches(T, ['t0'], awa);
    const entrants = Array.from({ length: MAX_TOMBSTONES }, (_, i) => marque(i + 1));
    await importerPaquet({ tombstones: entrants }, awa);
    const liste = await lireTombstones();
    expect(liste).toHaveLength(MAX_TOMBSTONES);
    expect([liste[0].id, liste.at(-1)?.id]).toEqual(['t1', `t${MAX_TOMBSTONES}`]);
  });
});

describe('two installations edit the same record', () => {
  it.each<[ChoixConflit, string, string]>([
    ['distant', 'Ba (B)', 'CONFLIT_RESOLU_DISTANT'],
    ['local', 'Ba (A)', 'CONFLIT_RESOLU_LOCAL'],
  ])(
    'yields one conflict on each side; settling (%s) gives version + 2, which wins the next exchange both ways',
    async (choix, garde, action) => {
      await enregistrerFiche(T, { id: 'acte', nom_administre: 'Ba', nature_acte: 'Attestation' }, awa);
      const commun = await transporter();
      sur('B');
      await importerPaquet(commun, awa);
      await enregistrerFiche(T, { id: 'acte', nom_administre: 'Ba (B)' }, awa);
      const deB = await transporter();
      sur('A');
      await enregistrerFiche(T, { id: 'acte', nom_administre: 'Ba (A)' }, awa);
      const deA = await transporter();

      expect(await importerPaquet(deB, awa)).toMatchObject({ ...zeros, conflits: 1 });
      const [conflit] = conflitsEnAttente();
      expect(conflit).toMatchObject({
        table: T,
        id: 'acte',
        source: 'paquet',
        local: { nom_administre: 'Ba (A)' },
        distant: { nom_administre: 'Ba (B)' },
      });
      sur('B');
      expect(await importerPaquet(deA, awa)).toMatchObject({ ...zeros, conflits: 1 });
      viderConflits();

      sur('A');
      const resultat = await resoudreConflit(conflit, choix, awa);
      expect(resultat).toEqual({ ok: true, message: messageConflitResolu('acte', choix) });
      const regle = (await lire('acte'))!;
      expect(regle).toMatchObject({ nom_administre: garde, nature_acte: 'Attestation', version_enregistrement: 3 });
      expect(regle.op_uuid).not.toBe(conflit.distant.op_uuid);
      expect((await journal()).at(-1)).toEqual([action, `${T}:acte`, 'version=3']);

      const deAregle = await transporter();
      sur('B');
      expect(await importerPaquet(deAregle, awa)).toMatchObject({ ...zeros, remplaces: 1 });
      expect(await lire('acte')).toEqual(regle);
      expect(await importerPaquet(deAregle, awa)).toMatchObject(zeros);
      const retour = await transporter();
      sur('A');
      expect(await importerPaquet(retour, awa)).toMatchObject(zeros);
      expect(conflitsEnAttente()).toEqual([]);
    },
  );

  it('keeps the local version when asked, and hands a Wi-Fi conflict to the plugged resolver', async () => {
    const local = await enregistrerFiche(T, { id: 'acte', nom_administre: 'Ici' }, awa);
    const conflit: Conflit = {
      table: T,
      id: 'acte',
      local,
      distant: { ...local, version_enregistrement: 4, nom_administre: 'Là' },
      source: 'paquet',
    };
    expect((await resoudreConflit(conflit, 'local', awa)).message).toBe('Conflit résolu sur acte (version locale conservée).');
    expect(await lire('acte')).toMatchObject({ nom_administre: 'Ici', version_enregistrement: 5 });

    const vus: string[] = [];
    definirResolveurWifi(async (c, choix) => {
      vus.push(`${c.id}:${choix}`);
      return { ok: true, message: 'envoyé' };
    });
    try {
      expect(await resoudreConflit({ ...conflit, source: 'wifi' }, 'distant', awa)).toEqual({ ok: true, message: 'envoyé' });
      expect(await resoudreConflit(conflit, 'distant', awa)).toMatchObject({ ok: true });
    } finally {
      definirResolveurWifi(null);
    }
    expect(vus).toEqual(['acte:distant']);
    expect(await lire('acte')).toMatchObject({ nom_administre: 'Là', version_enregistrement: 6 });
  });
});

describe('a packet from outside', () => {
  const valide = (fiches: unknown[]): Record<string, unknown> => ({ tables: { [T]: fiches } });
  const bonne = { id: 'ok', version_enregistrement: 1, nom_administre: 'Ba' };
  const imbrique = (niveaux: number): unknown => {
    let v: unknown = 'fond';
    for (let i = 0; i < niveaux; i++) v = i % 2 ? [v] : { v };
    return v;
  };

  it.each<[string, unknown]>([
    ['not an object', [bonne]],
    ['a record that is not an object', valide([bonne, 'texte'])],
    ['a record that is a list', valide([bonne, [1, 2]])],
    ['an id that is not text', valide([bonne, { id: 12 }])],
    ['an empty id', valide([bonne, { id: '' }])],
    ['the same id twice', valide([bonne, { ...bonne }])],
    ['a version that is not a number', valide([bonne, { id: 'v', version_enregistrement: '9' }])],
    ...[1e300, 2 ** 53, 2.5, 0, -1].map((v): [string, unknown] => [
      `the version ${v}`,
      valide([bonne, { id: 'v', version_enregistrement: v }]),
    ]),
    [
      'more tombstones than an installation keeps',
      { tombstones: Array.from({ length: MAX_TOMBSTONES + 1 }, (_, i) => ({ table: T, id: `t${i}` })), tables: { [T]: [bonne] } },
    ],
    ['a huge string', valide([bonne, { id: 'h', observations: 'x'.repeat(200_000) }])],
    ['a huge id', valide([bonne, { id: 'i'.repeat(10_000) }])],
    ['nesting past the depth bound', valide([bonne, { id: 'p', autre: imbrique(12) }])],
    ['very deep nesting', valide([bonne, { id: 'p', autre: imbrique(100_000) }])],
    ['records for the accounts store', { tables: { [T]: [bonne], comptes: [{ id: 'intrus', role: 'proprietaire' }] } }],
    ['records for the audit journal', { tables: { journal: [{ id: 'faux' }] } }],
    ['a tombstone with a huge id', { tombstones: [{ table: T, id: 'x'.repeat(10_000) }], tables: { [T]: [bonne] } }],
  ])('refuses %s and writes nothing', async (_nom, paquet) => {
    await enregistrerFiche(T, { id: 'garde', nom_administre: 'Intact' }, awa);
    const avant = await Promise.all(['comptes', 'journal', 'meta', T].map((s) => base().table(s).toArray()));
    expect(await importerPaquet(paquet, awa)).toMatchObject({ ok: false, message: 'Fichier de synchronisation invalide.' });
    expect(await Promise.all(['comptes', 'journal', 'meta', T].map((s) => base().table(s).toArray()))).toEqual(avant);
    expect(conflitsEnAttente()).toEqual([]);
  });

  it('accepts missing parts, non-list tables and unknown tables as empty, and never imports training records', async () => {
    expect(await importerPaquet({}, awa)).toMatchObject(zeros);
    const paquet = {
      tables: { doleances_liaison_mairie: 'rien', nouveau_module: [{ id: 1 }], [T]: [bonne, { id: 'f', est_formation: true }] },
    };
    expect(await importerPaquet(paquet, awa)).toMatchObject({ ...zeros, ajoutes: 1 });
    expect((await base().tableModule(T).toArray()).map((f: Fiche) => f.id)).toEqual(['ok']);
  });

  it('reads a file: text that is not JSON, or a file over the size bound, is refused', async () => {
    const refus = { ok: false, message: 'Fichier de synchronisation invalide.' };
    expect(await importerFichierPaquet(new Blob(['{ pas du json']), awa)).toMatchObject(refus);
    const geant = { size: 1e12, text: () => Promise.reject(new Error('jamais lu')) } as unknown as Blob;
    expect(await importerFichierPaquet(geant, awa)).toMatchObject(refus);
    expect(await importerFichierPaquet(new Blob([JSON.stringify(valide([bonne]))]), awa)).toMatchObject({ ...zeros, ajoutes: 1 });
  });
});
