// Shapes of the module records as they are stored, and the deletion markers.

/** Field values of a record as a form or an import hands them over: any property, kept as given. */
export type ValeursFiche = Record<string, unknown>;

/** The seven technical fields every stored module record carries. */
export interface EnveloppeFiche {
  id: string;
  op_uuid: string;
  version_enregistrement: number;
  cree_le: string;
  modifie_le: string;
  est_formation: boolean;
  est_exemple: boolean;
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
];

/** Marks a deleted record so that the deletion can travel to other devices. */
export interface Tombstone {
  table: string;
  id: string;
  deleted_at: string;
  deleted_by: string;
}

/** The account that acts on the records: its sign-in identifier and its role code. */
export interface Acteur {
  identifiant: string;
  role: string;
}
