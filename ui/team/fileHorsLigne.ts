// A collaborator's changes made while the owner's device was out of reach. The queue lives in
// this browser's IndexedDB and belongs to the account that made each change: a change is sent
// only in its author's session, waits while others are signed in, and a change the owner's
// device refuses for good stays in a refused list with its reason until the user removes it.
// A change the owner's device answered with a version conflict stays too, with the record the
// device holds, until the person settles it: a reload, a postponement or the end of the session
// loses neither what was typed nor the choice still to make.
import Dexie, { type Table } from 'dexie';
import type { Fiche } from '../core/fiche';
import { effacerCle, lireCle } from '../core/stockage';

/** The browser's own database for the queue (the collaborator keeps no records of its own). */
export const NOM_BASE_FILE = 'mavelo-file-collaborateur';
/** Where older versions kept one queue for the whole browser, without its author. */
export const CLE_ANCIENNE_FILE = 'mavelo-wifi-offline-queue';
/** The author of changes taken from the older queue: unknown, so they are never sent. */
export const AUTEUR_INCONNU = '';

/**
 * A change as sent to the owner's device (without `force`); `revision_vue` is the revision of
 * the copy it was made on (absent in changes queued by an older version).
 */
export type MutationWifi =
  | {
      op_uuid: string;
      type: 'upsert';
      table: string;
      record: Fiche;
      base_version?: number;
      base_op_uuid?: string;
      cree_le: string;
      revision_vue?: number;
    }
  | {
      op_uuid: string;
      type: 'delete';
      table: string;
      id: string;
      base_version?: number;
      base_op_uuid?: string;
      cree_le: string;
      revision_vue?: number;
    };

export interface RefusDefinitif {
  statut: number;
  motif: string;
  /** When the refusal came, ISO 8601 UTC. */
  le: string;
}

/** The owner's device holds another version of the record than the one the change was made on. */
export interface ConflitFile {
  /** The record as the owner's device holds it. */
  courant: Fiche;
  /** When the conflict came, ISO 8601 UTC. */
  le: string;
}

/**
 * One stored change. `seq` gives the queue order; `refus` is set once the change was refused for
 * good, `conflit` while it waits for the person's choice. Either one takes it out of the sending.
 */
export interface EntreeFile {
  seq?: number;
  /** The author's identifier in lower case; `AUTEUR_INCONNU` for changes of the older queue. */
  auteur: string;
  mutation: MutationWifi;
  refus?: RefusDefinitif;
  conflit?: ConflitFile;
}

/** What waits in this browser for one author, as the sign-in screen lists it. */
export interface ResumeAuteur {
  auteur: string;
  enAttente: number;
  refusees: number;
  /** Changes waiting for the author's choice between two versions. */
  conflits: number;
}

export type TablesVue = Record<string, Fiche[]>;

const estObjet = (v: unknown): v is Record<string, unknown> => v !== null && typeof v === 'object' && !Array.isArray(v);

/** A change read from storage, or null when it is not one. */
export function mutationLue(v: unknown): MutationWifi | null {
  if (!estObjet(v) || typeof v.op_uuid !== 'string' || typeof v.table !== 'string') return null;
  if (v.type === 'upsert' && estObjet(v.record) && typeof v.record.id === 'string') return v as unknown as MutationWifi;
  if (v.type === 'delete' && typeof v.id === 'string') return v as unknown as MutationWifi;
  return null;
}

export const auteurDe = (identifiant: string): string => identifiant.trim().toLowerCase();

class BaseFile extends Dexie {
  file!: Table<EntreeFile, number>;
  constructor(nom: string) {
    super(nom);
    this.version(1).stores({ file: '++seq, auteur' });
  }
}

const idDe = (m: MutationWifi): string => (m.type === 'upsert' ? m.record.id : m.id);

/**
 * The queue of one browser. Every write is one IndexedDB transaction, so two tabs never lose
 * each other's changes; reads come back in queue order.
 */
export class FileHorsLigne {
  private readonly db: BaseFile;
  private migration: Promise<void> | null = null;

  constructor(nom = NOM_BASE_FILE) {
    this.db = new BaseFile(nom);
  }

  /**
   * Takes the older browser-wide queue over once, with an unknown author: nobody can say who
   * made those changes, so they are kept and shown but never sent under anyone's name. The
   * old key goes only after the entries are stored; a second run adds nothing twice.
   */
  private migrer(): Promise<void> {
    this.migration ??= (async () => {
      const texte = lireCle('local', CLE_ANCIENNE_FILE);
      if (texte === null) return;
      let anciennes: MutationWifi[] = [];
      try {
        const v: unknown = JSON.parse(texte);
        anciennes = Array.isArray(v) ? v.map(mutationLue).filter((m): m is MutationWifi => m !== null) : [];
      } catch {
        anciennes = [];
      }
      await this.db.transaction('rw', this.db.file, async () => {
        const deja = new Set((await this.db.file.where('auteur').equals(AUTEUR_INCONNU).toArray()).map((e) => e.mutation.op_uuid));
        for (const m of anciennes) if (!deja.has(m.op_uuid)) await this.db.file.add({ auteur: AUTEUR_INCONNU, mutation: m });
      });
      effacerCle('local', CLE_ANCIENNE_FILE);
    })().catch((e: unknown) => {
      this.migration = null;
      throw e;
    });
    return this.migration;
  }

  private async entrees(auteur: string): Promise<EntreeFile[]> {
    await this.migrer();
    const liste = await this.db.file.where('auteur').equals(auteur).toArray();
    return liste.sort((a, b) => (a.seq ?? 0) - (b.seq ?? 0));
  }

  /** The author's changes waiting to be sent, oldest first. */
  async enAttente(auteur: string): Promise<EntreeFile[]> {
    return (await this.entrees(auteur)).filter((e) => !e.refus && !e.conflit);
  }

  /** The author's changes waiting for a choice after a version conflict, oldest first. */
  async enConflit(auteur: string): Promise<EntreeFile[]> {
    return (await this.entrees(auteur)).filter((e) => !e.refus && e.conflit);
  }

  /** The author's changes refused for good, oldest first. */
  async refusees(auteur: string): Promise<EntreeFile[]> {
    return (await this.entrees(auteur)).filter((e) => e.refus);
  }

  /** Every author with something stored here, in identifier order (the unknown author first). */
  async resume(): Promise<ResumeAuteur[]> {
    await this.migrer();
    const parAuteur = new Map<string, ResumeAuteur>();
    await this.db.file.each((e) => {
      const r = parAuteur.get(e.auteur) ?? { auteur: e.auteur, enAttente: 0, refusees: 0, conflits: 0 };
      if (e.refus) r.refusees++;
      else if (e.conflit) r.conflits++;
      else r.enAttente++;
      parAuteur.set(e.auteur, r);
    });
    return [...parAuteur.values()].sort((a, b) => a.auteur.localeCompare(b.auteur));
  }

  /** Appends the author's change; a waiting change of the same author with the same `op_uuid` is taken out first. */
  async enfiler(auteur: string, m: MutationWifi): Promise<void> {
    await this.migrer();
    await this.db.transaction('rw', this.db.file, async () => {
      const memes = (await this.db.file.where('auteur').equals(auteur).toArray()).filter(
        (e) => !e.refus && !e.conflit && e.mutation.op_uuid === m.op_uuid,
      );
      await this.db.file.bulkDelete(memes.map((e) => e.seq!));
      await this.db.file.add({ auteur, mutation: m });
    });
  }

  /** Removes stored entries (sent, settled, or removed from the refused list by the user). */
  async retirer(seqs: readonly number[]): Promise<void> {
    if (seqs.length > 0) await this.db.file.bulkDelete([...seqs]);
  }

  async marquerRefusee(seq: number, refus: RefusDefinitif): Promise<void> {
    await this.db.file.update(seq, { refus });
  }

  /** The change met a version conflict: it stays, out of the sending, until the person settles it. */
  async marquerEnConflit(seq: number, conflit: ConflitFile): Promise<void> {
    await this.db.file.update(seq, { conflit });
  }

  /** Stores a change the owner's device answered with a conflict at its first sending. */
  async ajouterEnConflit(auteur: string, m: MutationWifi, conflit: ConflitFile): Promise<void> {
    await this.migrer();
    await this.db.file.add({ auteur, mutation: m, conflit });
  }

  /** The conflict holding the author's change `op_uuid` was settled: the change leaves. */
  async retirerConflit(auteur: string, op_uuid: string): Promise<void> {
    const seqs = (await this.enConflit(auteur)).filter((e) => e.mutation.op_uuid === op_uuid).map((e) => e.seq!);
    await this.retirer(seqs);
  }

  /** Takes the author's waiting changes of one record out of the queue. */
  async retirerPourFiche(auteur: string, table: string, id: string): Promise<void> {
    const seqs = (await this.enAttente(auteur)).filter((e) => e.mutation.table === table && idDe(e.mutation) === id).map((e) => e.seq!);
    await this.retirer(seqs);
  }

  /** Closes the database (tests open a fresh one each time). */
  fermer(): void {
    this.db.close();
  }
}

let fileCommune: FileHorsLigne | null = null;

/** The browser's queue. */
export function fileHorsLigne(): FileHorsLigne {
  return (fileCommune ??= new FileHorsLigne());
}

/**
 * The tables with the queue laid over them in queue order: an upsert replaces the record with
 * the same id or comes first when absent; a delete removes the record.
 */
export function poserFileSurTables(tables: Readonly<Record<string, readonly Fiche[]>>, file: readonly MutationWifi[]): TablesVue {
  const vue: TablesVue = {};
  for (const [nom, fiches] of Object.entries(tables)) vue[nom] = [...fiches];
  for (const m of file) {
    const table = (vue[m.table] ??= []);
    const i = table.findIndex((f) => f.id === idDe(m));
    if (m.type === 'delete') {
      if (i >= 0) table.splice(i, 1);
    } else if (i >= 0) table[i] = m.record;
    else table.unshift(m.record);
  }
  return vue;
}
