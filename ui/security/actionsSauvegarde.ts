// The two actions of the backup dialog, from the passphrase to the text the dialog shows:
// export (build, encrypt, save) and restore (decrypt, replace). The passphrase rule is
// checked before any work in both.
import { enregistrerFichier, type FichierAEnregistrer, type ResultatPont } from '../bridge';
import { texteVersBase64 } from '../bridge/base64';
import type { Structure } from '../core/structure';
import { construireContenuSauvegarde, RefusSauvegarde, restaurerSauvegarde, type BilanRestauration } from './contenuSauvegarde';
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

/**
 * Wrong passphrase, damaged file and a failing write give one and the same text, and change
 * nothing. A later format, a backup without module tables and a record that does not fit the
 * catalogue are refused with their own text, and change nothing either.
 */
export async function restaurerDepuisFichier(
  texteFichier: string,
  phrase: string,
  identifiant: string,
  moteur: MoteurChiffrement = moteurDisponible(),
): Promise<IssueRestauration> {
  if (!phraseAssezLongue(phrase)) return { ok: false, message: MSG_PHRASE_TROP_COURTE };
  try {
    const clair = await dechiffrerSauvegarde(JSON.parse(texteFichier), phrase, moteur);
    const bilan = await restaurerSauvegarde(clair, identifiant);
    return { ok: true, bilan, message: messageRestauration(bilan) };
  } catch (e) {
    if (e instanceof EnveloppeInconnue || e instanceof RefusSauvegarde) return { ok: false, message: e.message };
    return { ok: false, message: MSG_RESTAURATION_INVALIDE };
  }
}
