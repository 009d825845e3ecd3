// What one device's page sees as its browser: local and session storage, its IndexedDB, and
// the desktop host when it has one. The simulation runs one step at a time and puts the
// acting device's context in place before each step.
import Dexie from 'dexie';
import { IDBFactory } from 'fake-indexeddb';
import type { HoteBureau } from '../../ui/bridge/hote';

export class StockageMemoire implements Storage {
  private readonly valeurs = new Map<string, string>();
  get length(): number {
    return this.valeurs.size;
  }
  clear(): void {
    this.valeurs.clear();
  }
  getItem(cle: string): string | null {
    return this.valeurs.get(cle) ?? null;
  }
  key(i: number): string | null {
    return [...this.valeurs.keys()][i] ?? null;
  }
  removeItem(cle: string): void {
    this.valeurs.delete(cle);
  }
  setItem(cle: string, valeur: string): void {
    this.valeurs.set(cle, String(valeur));
  }
  /** Every stored text, to look for a change's identifier wherever the page keeps it. */
  contenu(): string {
    return [...this.valeurs.values()].join('\n');
  }
}

export class Contexte {
  readonly local = new StockageMemoire();
  readonly session = new StockageMemoire();
  hote: HoteBureau | null = null;
  constructor(readonly idb: IDBFactory | null) {}
}

interface Globales {
  localStorage?: Storage;
  sessionStorage?: Storage;
  indexedDB?: IDBFactory;
  __MAVELO_HOST__?: HoteBureau;
}

export function activer(c: Contexte): void {
  const g = globalThis as unknown as Globales;
  g.localStorage = c.local;
  g.sessionStorage = c.session;
  if (c.idb) {
    g.indexedDB = c.idb;
    Dexie.dependencies.indexedDB = c.idb;
  }
  if (c.hote) g.__MAVELO_HOST__ = c.hote;
  else delete g.__MAVELO_HOST__;
}

export const nouvelleBaseMemoire = (): IDBFactory => new IDBFactory();

function requeteIdb<T>(r: IDBRequest<T>): Promise<T> {
  return new Promise((ok, ko) => {
    r.onsuccess = () => ok(r.result);
    r.onerror = () => ko(r.error);
  });
}

/** Every value of every store of every database of a device, as text, whatever its schema. */
export async function contenuIndexedDb(idb: IDBFactory): Promise<string> {
  const textes: string[] = [];
  for (const { name } of await idb.databases()) {
    if (!name) continue;
    const db = await requeteIdb(idb.open(name));
    try {
      for (const store of [...db.objectStoreNames]) {
        const valeurs = await requeteIdb(db.transaction(store, 'readonly').objectStore(store).getAll());
        textes.push(JSON.stringify(valeurs));
      }
    } finally {
      db.close();
    }
  }
  return textes.join('\n');
}
