import Dexie from 'dexie';
import { IDBFactory, IDBObjectStore } from 'fake-indexeddb';
import { afterAll, afterEach, beforeEach, describe, expect, it } from 'vitest';
import { base, fermerBase } from '../core/base';
import { RAISON_STOCKAGE_PLEIN } from '../core/echecStockage';
import { enregistrerFiche } from '../core/enregistrements';
import type { Acteur } from '../core/fiche';
import { construirePaquet, importerPaquet } from './paquetSync';
import { MESSAGE_PAQUET_INVALIDE, messageImportPaquetInterrompu } from './textesSync';

const T = 'gouvernance_actes_quartier';
const awa: Acteur = { identifiant: 'awa', role: 'proprietaire' };
const origine = Dexie.dependencies.indexedDB;
const putOrigine = IDBObjectStore.prototype.put;
const plein = () => new DOMException('Espace insuffisant', 'QuotaExceededError');

/** A device whose disk can be filled and emptied again: writes, and opening the database, fail while full. */
function appareil() {
  const usine = new IDBFactory();
  const open = usine.open.bind(usine);
  const etat = { disquePlein: false };
  usine.open = (nom: string, version?: number) => {
    if (etat.disquePlein) throw plein();
    return open(nom, version);
  };
  IDBObjectStore.prototype.put = function (this: IDBObjectStore, ...args: Parameters<IDBObjectStore['put']>) {
    if (etat.disquePlein) throw plein();
    return putOrigine.apply(this, args);
  };
  Dexie.dependencies.indexedDB = usine;
  return etat;
}

let paquet: unknown;

beforeEach(async () => {
  fermerBase();
  Dexie.dependencies.indexedDB = new IDBFactory();
  for (let i = 0; i < 30; i++) await enregistrerFiche(T, { id: `f${i}`, nom_administre: `Habitant ${i}` }, awa);
  paquet = JSON.parse(JSON.stringify(await construirePaquet()));
  fermerBase();
});

afterEach(() => {
  IDBObjectStore.prototype.put = putOrigine;
});

afterAll(() => {
  fermerBase();
  Dexie.dependencies.indexedDB = origine;
});

const interrompu = { ok: false, echecEcriture: true, message: messageImportPaquetInterrompu(RAISON_STOCKAGE_PLEIN) };

describe('a packet imported into a full disk', () => {
  it.each([
    [
      'its writes are refused',
      async () => {
        await base().open();
      },
    ],
    [
      // The browser may close the database on a full disk; opening it again then fails too.
      'the connection is lost and cannot be reopened',
      async () => {
        await base().open();
        const connexion = base().backendDB();
        connexion.close();
        connexion.onclose?.call(connexion, new Event('close'));
      },
    ],
  ])('when %s, names the storage, not the file, and imports whole once room is made in the same session', async (_cas, preparer) => {
    const disque = appareil();
    await preparer();
    disque.disquePlein = true;
    const echec = await importerPaquet(paquet, awa);
    expect(echec).toMatchObject(interrompu);
    expect(echec.message).not.toBe(MESSAGE_PAQUET_INVALIDE);
    disque.disquePlein = false;
    expect(await importerPaquet(paquet, awa)).toMatchObject({ ok: true, ajoutes: 30 });
    expect(await base().tableModule(T).count()).toBe(30);
  });
});
