// French day-first dates (JJ/MM/AAAA): checks, typing mask and conversions.

export type ResultatDate = { valide: true; iso: string } | { valide: false; message: string };
export type ResultatSaisieDate = { valide: true } | { valide: false; message: string };

export const MESSAGE_FORMAT_DATE = 'Format attendu : JJ/MM/AAAA (ex. 20/11/2026).';
export const MESSAGE_MOIS = 'Le mois doit être compris entre 01 et 12.';
export const MESSAGE_ANNEE = "L'année doit être comprise entre 1900 et 2100.";
export const MESSAGE_JOUR = 'Le jour doit être compris entre 01 et 31.';
export const MESSAGE_DATE_OBLIGATOIRE = 'La date est obligatoire (format JJ/MM/AAAA).';
export const messageDateInexistante = (texte: string): string => `La date ${texte} n'existe pas dans le calendrier.`;

const FORME_DATE = /^(\d{2})\/(\d{2})\/(\d{4})$/;
const DEBUT_ISO = /^(\d{4})-(\d{2})-(\d{2})/;

export function joursDansMois(annee: number, mois: number): number {
  // Day 0 of the next month is the last day of this one (UTC avoids daylight-saving surprises).
  return new Date(Date.UTC(annee, mois, 0)).getUTCDate();
}

/** Full check, used at save, at field exit and after a calendar choice. */
export function verifierDate(texte: string): ResultatDate {
  const t = String(texte ?? '').trim();
  const m = FORME_DATE.exec(t);
  if (!m) return { valide: false, message: MESSAGE_FORMAT_DATE };
  const [, jj, mm, aaaa] = m;
  const jour = Number(jj);
  const mois = Number(mm);
  const annee = Number(aaaa);
  if (mois < 1 || mois > 12) return { valide: false, message: MESSAGE_MOIS };
  if (annee < 1900 || annee > 2100) return { valide: false, message: MESSAGE_ANNEE };
  if (jour < 1 || jour > joursDansMois(annee, mois)) {
    return { valide: false, message: messageDateInexistante(t) };
  }
  return { valide: true, iso: `${aaaa}-${mm}-${jj}` };
}

/** Check after each keystroke: only what the digits typed so far can already tell. */
export function verifierDateSaisie(texte: string, obligatoire: boolean): ResultatSaisieDate {
  const t = String(texte ?? '').trim();
  if (t === '') return obligatoire ? { valide: false, message: MESSAGE_DATE_OBLIGATOIRE } : { valide: true };
  const chiffres = t.replace(/\D/g, '');
  if (chiffres.length >= 2) {
    const jour = Number(chiffres.slice(0, 2));
    if (jour < 1 || jour > 31) return { valide: false, message: MESSAGE_JOUR };
  }
  if (chiffres.length >= 4) {
    const mois = Number(chiffres.slice(2, 4));
    if (mois < 1 || mois > 12) return { valide: false, message: MESSAGE_MOIS };
  }
  if (t.length === 10) {
    const r = verifierDate(t);
    return r.valide ? { valide: true } : r;
  }
  return { valide: true };
}

/** Typing mask: an ISO date becomes JJ/MM/AAAA; otherwise at most eight digits with the slashes put in. */
export function masquerDate(texte: string): string {
  const t = String(texte ?? '');
  const iso = DEBUT_ISO.exec(t);
  if (iso) return `${iso[3]}/${iso[2]}/${iso[1]}`;
  const c = t.replace(/\D/g, '').slice(0, 8);
  if (c.length <= 2) return c;
  if (c.length <= 4) return `${c.slice(0, 2)}/${c.slice(2)}`;
  return `${c.slice(0, 2)}/${c.slice(2, 4)}/${c.slice(4)}`;
}

/** A text starting with AAAA-MM-JJ becomes JJ/MM/AAAA; anything else comes back unchanged. */
export function isoVersFrancais(texte: string): string {
  const t = String(texte ?? '');
  const iso = DEBUT_ISO.exec(t);
  return iso ? `${iso[3]}/${iso[2]}/${iso[1]}` : t;
}

/** JJ/MM/AAAA becomes AAAA-MM-JJ (for ordering); other texts come back unchanged. */
export function francaisVersIso(texte: string): string {
  const m = FORME_DATE.exec(texte);
  return m ? `${m[3]}-${m[2]}-${m[1]}` : texte;
}

const deuxChiffres = (n: number): string => String(n).padStart(2, '0');

/** A local calendar date as JJ/MM/AAAA. */
export function dateEnFrancais(d: Date): string {
  return `${deuxChiffres(d.getDate())}/${deuxChiffres(d.getMonth() + 1)}/${d.getFullYear()}`;
}

/** Today's local date as JJ/MM/AAAA. */
export function aujourdhui(maintenant: Date = new Date()): string {
  return dateEnFrancais(maintenant);
}

/** The day, month or year segment of a JJ/MM/AAAA box around a caret position. */
export function segmentAuCurseur(position: number): { debut: number; fin: number } {
  if (position <= 2) return { debut: 0, fin: 2 };
  if (position <= 5) return { debut: 3, fin: 5 };
  return { debut: 6, fin: 10 };
}
