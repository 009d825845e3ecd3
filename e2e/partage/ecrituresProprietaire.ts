// What the owner's database committed, change by change: which operation (`op_uuid`) each record
// was last written by, how many times each operation became a record's content, and which
// operations were kept as a Wi-Fi conflict in `meta`. Read below every page the owner loads, and
// counted only when the transaction commits: a page that dies mid-write writes nothing.
import type { DBCore, DBCoreMutateRequest, DBCoreTable, Middleware } from 'dexie';
import { estObjet, TABLES } from './monde';

const CLE_CONFLITS_TIRES = 'conflits_wifi_tires';

type Ecriture = { genre: 'fiche'; cle: string; op: string | null } | { genre: 'conflit'; op: string };

function ecrituresDe(table: string, req: DBCoreMutateRequest): Ecriture[] {
  if ((TABLES as readonly string[]).includes(table)) {
    if (req.type === 'put' || req.type === 'add') {
      return req.values.map((v) => {
        const f = estObjet(v) ? v : {};
        return { genre: 'fiche' as const, cle: `${table}:${String(f.id)}`, op: typeof f.op_uuid === 'string' ? f.op_uuid : '' };
      });
    }
    if (req.type === 'delete') return req.keys.map((k) => ({ genre: 'fiche' as const, cle: `${table}:${String(k)}`, op: null }));
    return [];
  }
  if (table !== 'meta' || (req.type !== 'put' && req.type !== 'add')) return [];
  const ecritures: Ecriture[] = [];
  for (const v of req.values) {
    if (!estObjet(v) || v.cle !== CLE_CONFLITS_TIRES || !Array.isArray(v.valeur)) continue;
    for (const c of v.valeur as unknown[]) {
      const distant = estObjet(c) && estObjet(c.distant) ? c.distant : {};
      if (typeof distant.op_uuid === 'string' && distant.op_uuid !== '') ecritures.push({ genre: 'conflit', op: distant.op_uuid });
    }
  }
  return ecritures;
}

export class EcrituresProprietaire {
  /** The op_uuid each record was last committed with (absent: no record). */
  private readonly courant = new Map<string, string>();
  /** How many times each operation became a record's content. */
  readonly applications = new Map<string, number>();
  /** The operations ever kept, durably, as a conflict waiting for the owner's choice. */
  readonly enConflit = new Set<string>();
  private readonly enCours = new WeakMap<object, Ecriture[]>();
  /** The operation a record held when it was last deleted. */
  private readonly avantSuppression = new Map<string, string>();

  private valider(ecritures: readonly Ecriture[]): void {
    for (const e of ecritures) {
      if (e.genre === 'conflit') {
        this.enConflit.add(e.op);
        continue;
      }
      const avant = this.courant.get(e.cle);
      if (e.op === null) {
        if (avant !== undefined) this.avantSuppression.set(e.cle, avant);
        this.courant.delete(e.cle);
        continue;
      }
      this.courant.set(e.cle, e.op);
      // Writing a record again as it is (same operation) applies nothing new; bringing a deleted
      // record back as it was is no second application either (the invariants judge the return).
      if (avant === e.op || (avant === undefined && this.avantSuppression.get(e.cle) === e.op)) continue;
      if (e.op !== '') this.applications.set(e.op, (this.applications.get(e.op) ?? 0) + 1);
    }
  }

  private noter(trans: object, ecritures: Ecriture[]): void {
    if (ecritures.length === 0) return;
    const liste = this.enCours.get(trans);
    if (liste) {
      liste.push(...ecritures);
      return;
    }
    this.enCours.set(trans, [...ecritures]);
    (trans as IDBTransaction).addEventListener('complete', () => this.valider(this.enCours.get(trans) ?? []));
  }

  middleware(): Middleware<DBCore> {
    return {
      stack: 'dbcore',
      name: 'simulation-ecritures',
      create: (bas) => ({
        ...bas,
        table: (nom: string): DBCoreTable => {
          const t = bas.table(nom);
          return {
            ...t,
            mutate: async (req) => {
              const r = await t.mutate(req);
              this.noter(req.trans, ecrituresDe(nom, req));
              return r;
            },
          };
        },
      }),
    };
  }
}
