import Dexie from 'dexie';
import { beforeEach, describe, expect, it } from 'vitest';
import { base, fermerBase, NOM_BASE } from './base';
import { moduleParId } from './catalogue';
import { CHAMP_CLE_TRI, cleTri } from './cleTri';
import { integrerFichesRecues } from './ecrituresRecues';
import { appliquerFicheTiree, enregistrerFiche } from './enregistrements';
import { enregistrerFichesParLot } from './enregistrementsParLots';
import { chargerExemples } from './exemples';
import type { Acteur, Fiche } from './fiche';
import { chargerListe, lirePremieres, trierFiches } from './liste';

const m1 = moduleParId('module1')!;
const T = m1.table;
const awa: Acteur = { identifiant: 'awa', role: 'proprietaire' };

beforeEach(async () => {
  fermerBase();
  await Dexie.delete(NOM_BASE);
});

/** One request on the module store straight through IndexedDB, as stored. */
async function lireBrut<R>(requete: (store: IDBObjectStore) => IDBRequest): Promise<R> {
  await base().open();
  const store = base().backendDB().transaction([T]).objectStore(T);
  return new Promise<R>((ok, ko) => {
    const r = requete(store);
    r.onsuccess = () => ok(r.result as R);
    r.onerror = () => ko(r.error);
  });
}

/** The whole list in its default order, as the screen shows it once read. */
async function listeComplete(formation = false): Promise<string[]> {
  return trierFiches(await chargerListe(m1, formation), m1, m1.triDefaut).map((f) => f.id);
}

const enveloppe = (id: string, date: string, modifie: string): Fiche =>
  ({
    id,
    op_uuid: `op-${id}`,
    version_enregistrement: 1,
    cree_le: modifie,
    modifie_le: modifie,
    est_formation: false,
    est_exemple: false,
    date_acte: date,
  }) as Fiche;

describe('default order key', () => {
  it('is stored by every write path, so the first rows read apart are the first rows of the whole list', async () => {
    await chargerExemples(awa);
    await enregistrerFiche(T, { id: 'saisie', date_acte: '03/02/2026' }, awa);
    await enregistrerFiche(T, { id: 'essai', date_acte: '31/12/2030' }, awa, true);
    await enregistrerFichesParLot(T, [{ id: 'lot1', date_acte: '04/02/2026' }, { id: 'lot2', date_acte: '15/11/2019' }, { id: 'lot3', date_acte: '' }], awa);
    await appliquerFicheTiree(T, { id: 'tiree', date_acte: '01/01/2047' }, 'moussa');
    // Received records of one date: newest change first, then (same change) in id order.
    await integrerFichesRecues(T, ['p1', 'q4'], () => ({
      aEcrire: [
        enveloppe('p3', '28/02/2046', '2026-03-01T00:00:00.000Z'),
        enveloppe('p1', '28/02/2046', '2026-03-01T00:00:00.000Z'),
        enveloppe('p4', '28/02/2046', '2026-03-02T00:00:00.000Z'),
        enveloppe('p2', '28/02/2046', '2026-03-01T00:00:00.000Z'),
        // No date, a text that is not a date, a change time that begins another one.
        enveloppe('q1', '', '2026-03-01'),
        enveloppe('q2', '', '2026-03-01T00:00:00.000Z'),
        enveloppe('q3', 'vers 1990', '2026-03-01'),
        enveloppe('q4', '31/12/1999', '2026-03-01'),
      ],
      resultat: null,
    }));
    // An edit that moves a record to another date moves its key too.
    await enregistrerFiche(T, { id: 'lot2', date_acte: '10/10/2048' }, awa);

    const stockees = await lireBrut<Fiche[]>((store) => store.getAll());
    expect(stockees.every((f) => f[CHAMP_CLE_TRI] === cleTri(m1, f))).toBe(true);

    const complete = await listeComplete();
    // A text that is not a date sorts as text, after every date here ('v' > '2').
    expect(complete.slice(0, 7)).toEqual(['q3', 'lot2', 'tiree', 'p4', 'p1', 'p2', 'p3']);
    expect(complete.filter((id) => id.startsWith('q'))).toEqual(['q3', 'q4', 'q2', 'q1']);
    for (const n of [1, 4, 5, 6, complete.length, complete.length + 5]) {
      expect((await lirePremieres(m1, false, n))!.map((f) => f.id)).toEqual(complete.slice(0, n));
    }
    expect((await lirePremieres(m1, true, 5))!.map((f) => f.id)).toEqual(await listeComplete(true));
  });

  it('is filled in by the upgrade of a database made before it', async () => {
    // A store as the previous version left it: no key, no index.
    const ancienne = new Dexie(NOM_BASE);
    ancienne.version(1).stores({ [T]: 'id, cree_le, est_exemple, est_formation' });
    await ancienne.table(T).bulkPut([enveloppe('a', '01/01/2020', '2026-01-01'), enveloppe('b', '01/01/2024', '2026-01-02')]);
    ancienne.close();
    expect((await lirePremieres(m1, false, 5))!.map((f) => f.id)).toEqual(['b', 'a']);
    expect(await base().tableModule(T).get('a')).toEqual(enveloppe('a', '01/01/2020', '2026-01-01'));
  });

  it('is not read apart when a stored record lacks it, or the list is a pulled copy', async () => {
    await enregistrerFiche(T, { id: 'gardee', date_acte: '01/01/2020' }, awa);
    expect(await lirePremieres(m1, false, 5, { [T]: [] })).toBeNull();
    // Written around the application: the whole list is read instead.
    const db = base();
    const idb = db.backendDB();
    await new Promise<void>((ok, ko) => {
      const tx = idb.transaction([T], 'readwrite');
      tx.objectStore(T).put(enveloppe('brute', '01/01/2030', '2026-01-05'));
      tx.oncomplete = () => ok();
      tx.onerror = () => ko(tx.error);
    });
    expect(await lirePremieres(m1, false, 5)).toBeNull();
  });

  it('stays in the store: a record read back by any means is the record written', async () => {
    const ecrite = await enregistrerFiche(T, { id: 'x', date_acte: '05/03/2024' }, awa);
    expect((await lireBrut<Fiche>((store) => store.get('x')))[CHAMP_CLE_TRI]).toBe(cleTri(m1, ecrite));
    const table = base().tableModule(T);
    const lectures: Fiche[] = [
      (await table.get('x'))!,
      ...(await table.bulkGet(['x'])).map((f) => f!),
      ...(await table.toArray()),
      ...(await table.where('id').equals('x').toArray()),
      ...(await table.filter(() => true).toArray()),
      ...(await chargerListe(m1, false)),
      ...(await lirePremieres(m1, false, 1))!,
    ];
    const parCurseur: Fiche[] = [];
    await table.each((f) => void parCurseur.push(f));
    for (const lue of [...lectures, ...parCurseur]) expect(lue).toEqual(ecrite);
    expect(ecrite).not.toHaveProperty(CHAMP_CLE_TRI);
  });
});
