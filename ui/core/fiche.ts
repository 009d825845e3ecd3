// Shapes of the module records as they are stored, and the deletion markers.

/** Field values of a record as a form or an import hands them over: any property, kept as given. */
export type ValeursFiche = Record<string, unknown>;

/** The technical fields of a stored module record: seven on every one, and its history. */
export interface EnveloppeFiche {
  id: string;
  op_uuid: string;
  version_enregistrement: number;
  cree_le: string;
  modifie_le: string;
  est_formation: boolean;
  est_exemple: boolean;
  /** The op_uuids of the versions before this one, oldest first (see lignee.ts); absent on older records. */
  ops_anterieures?: string[];
}

/** A stored module record: the envelope plus one property per field (unknown properties are kept). */
export type Fiche = EnveloppeFiche & ValeursFiche;

/** The envelope's keys: the technical fields, as opposed to the fields a user types. */
export const CHAMPS_TECHNIQUES: readonly (keyof EnveloppeFiche)[] = [
  'id',
  'op_uuid',
  'version_enregistrement',
  'cree_le',
  'modifie_le',
  'est_formation',
  'est_exemple',
  'ops_anterieures',
];

/** Marks a deleted record so that the deletion can travel to other devices. */
export interface Tombstone {
  table: string;
  id: string;
  deleted_at: string;
  deleted_by: string;
  /** The op_uuids the deleted copy had gone through, its own last; absent on older markers. */
  ops_vues?: string[];
}

/** The account that acts on the records: its sign-in identifier and its role code. */
export interface Acteur {
  identifiant: string;
  role: string;
}
