// The two actions of the backup dialog, from the passphrase to the text the dialog shows:
// export (build, encrypt, save) and restore (decrypt, replace). The passphrase rule is
// checked before any work in both.
import { enregistrerFichier, type FichierAEnregistrer, type ResultatPont } from '../bridge';
import { texteVersBase64 } from '../bridge/base64';
import type { Structure } from '../core/structure';
import {
  compterFichesSauvegarde,
  construireContenuSauvegarde,
  RefusSauvegarde,
  restaurerSauvegarde,
  type BilanRestauration,
  type ContenuFichier,
} from './contenuSauvegarde';
import {
  chiffrerSauvegarde,
  dechiffrerSauvegarde,
  EnveloppeInconnue,
  ITERATIONS_SAUVEGARDE,
  moteurDisponible,
  MSG_PHRASE_TROP_COURTE,
  MSG_PHRASES_DIFFERENTES,
  MSG_RESTAURATION_INVALIDE,
  nomFichierSauvegarde,
  phraseAssezLongue,
  texteEnveloppe,
  TYPE_MIME_SAUVEGARDE,
  type MoteurChiffrement,
} from './sauvegardeChiffree';

export const MSG_SAUVEGARDE_CREEE = 'Sauvegarde chiffrée AES-256-GCM créée. ';
export const MSG_ECHEC_SAUVEGARDE = 'Échec de la sauvegarde.';

export const messageRestauration = (b: Pick<BilanRestauration, 'tablesRestaurees' | 'lignesRestaurees'>): string =>
  `Sauvegarde restaurée : ${b.tablesRestaurees} module(s), ${b.lignesRestaurees} fiche(s).`;

/** `fermer`: the dialog closes and the screen shows the message; otherwise it stays open with it. */
export interface IssueDialogue {
  fermer: boolean;
  message: string;
}

export interface OptionsExport {
  iterations?: number;
  moteur?: MoteurChiffrement;
  enregistrer?: (f: FichierAEnregistrer) => Promise<ResultatPont>;
}

/** The file an export writes: its name and its two-space JSON text. */
export async function preparerFichierSauvegarde(
  phrase: string,
  structure: Structure,
  iterations: number = ITERATIONS_SAUVEGARDE,
  moteur: MoteurChiffrement = moteurDisponible(),
): Promise<{ nomFichier: string; texte: string }> {
  const contenu = await construireContenuSauvegarde(structure);
  const enveloppe = await chiffrerSauvegarde(contenu, phrase, iterations, moteur);
  return { nomFichier: nomFichierSauvegarde(), texte: texteEnveloppe(enveloppe) };
}

/**
 * Builds, encrypts and saves a backup. The passphrase is typed twice: a typo in it would make
 * the backup unreadable on the day it is needed.
 */
export async function exporterSauvegarde(
  phrase: string,
  confirmation: string,
  structure: Structure,
  o: OptionsExport = {},
): Promise<IssueDialogue> {
  if (!phraseAssezLongue(phrase)) return { fermer: false, message: MSG_PHRASE_TROP_COURTE };
  if (confirmation !== phrase) return { fermer: false, message: MSG_PHRASES_DIFFERENTES };
  let fichier: { nomFichier: string; texte: string };
  try {
    fichier = await preparerFichierSauvegarde(phrase, structure, o.iterations, o.moteur);
  } catch (e) {
    return { fermer: false, message: (e instanceof Error && e.message) || MSG_ECHEC_SAUVEGARDE };
  }
  const enregistrer = o.enregistrer ?? enregistrerFichier;
  const r = await enregistrer({
    nomFichier: fichier.nomFichier,
    typeMime: TYPE_MIME_SAUVEGARDE,
    contenuBase64: texteVersBase64(fichier.texte),
    ouvrirApres: false,
  });
  return { fermer: true, message: r.ok ? MSG_SAUVEGARDE_CREEE + r.message : r.message };
}

export type IssueRestauration = { ok: true; bilan: BilanRestauration; message: string } | { ok: false; message: string };

/** A file decrypted and checked, not yet restored: what it holds, to be shown before anything is replaced. */
export type IssueDechiffrement = { ok: true; clair: unknown; contenu: ContenuFichier } | { ok: false; message: string };

function messageEchec(e: unknown): string {
  if (e instanceof EnveloppeInconnue || e instanceof RefusSauvegarde) return e.message;
  return MSG_RESTAURATION_INVALIDE;
}

/**
 * The first step of a restore: decrypts the file and checks every record as the restore will,
 * writing nothing. Wrong passphrase and damaged file give one and the same text; a later format,
 * a backup without module tables and a record that does not fit the catalogue have their own.
 */
export async function dechiffrerFichierSauvegarde(
  texteFichier: string,
  phrase: string,
  moteur: MoteurChiffrement = moteurDisponible(),
): Promise<IssueDechiffrement> {
  if (!phraseAssezLongue(phrase)) return { ok: false, message: MSG_PHRASE_TROP_COURTE };
  try {
    const clair = await dechiffrerSauvegarde(JSON.parse(texteFichier), phrase, moteur);
    return { ok: true, clair, contenu: compterFichesSauvegarde(clair) };
  } catch (e) {
    return { ok: false, message: messageEchec(e) };
  }
}

/** The second step, once the user confirmed: replaces the data in one transaction, or changes nothing. */
export async function restaurerContenuDechiffre(clair: unknown, identifiant: string): Promise<IssueRestauration> {
  try {
    const bilan = await restaurerSauvegarde(clair, identifiant);
    return { ok: true, bilan, message: messageRestauration(bilan) };
  } catch (e) {
    return { ok: false, message: messageEchec(e) };
  }
}

/** Both steps at once, for a caller with nothing to show in between. */
export async function restaurerDepuisFichier(
  texteFichier: string,
  phrase: string,
  identifiant: string,
  moteur: MoteurChiffrement = moteurDisponible(),
): Promise<IssueRestauration> {
  const d = await dechiffrerFichierSauvegarde(texteFichier, phrase, moteur);
  return d.ok ? restaurerContenuDechiffre(d.clair, identifiant) : d;
}
