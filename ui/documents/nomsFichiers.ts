// Names of the files the office keeps: French words a person can read in a folder, the day of
// the export, and a number from the second export of the same name on the same day, so that
// an export never replaces an earlier one (the host writes over a file of the same name).
import type { DescripteurModule } from '../core/catalogue';
import { ecrireCle, lireCle } from '../core/stockage';
import type { Orientation, TypeDocument } from './description';

const CLE_NOMS_DU_JOUR = 'mavelo-noms-fichiers-du-jour';

/** Words for a file name: lower case, accents and signs dropped, words joined by "-". */
export function motsDeFichier(texte: string): string {
  return texte
    .normalize('NFD')
    .replace(/[\u0300-\u036f]/g, '')
    .toLowerCase()
    .replace(/[^a-z0-9]+/g, '-')
    .replace(/^-+|-+$/g, '');
}

/** The local day as year-month-day: sorted by name, files come in date order. */
export function jourDeFichier(maintenant: Date): string {
  const deux = (n: number) => String(n).padStart(2, '0');
  return `${maintenant.getFullYear()}-${deux(maintenant.getMonth() + 1)}-${deux(maintenant.getDate())}`;
}

export const MOT_ORIENTATION: Readonly<Record<Orientation, string>> = { portrait: 'portrait', landscape: 'paysage' };

const GENRES: Readonly<Record<TypeDocument, string>> = { liste: 'registre', fiche: 'fiche', vierge: 'fiche-vierge' };

/** "registre-doleances", "fiche-finances", "fiche-vierge-hygiene". */
export const baseNomFichier = (module: Pick<DescripteurModule, 'nomCourt'>, genre: TypeDocument): string =>
  `${GENRES[genre]}-${motsDeFichier(module.nomCourt)}`;

/** How many files of each name this device wrote on one day. */
export interface MemoireNoms {
  lire(): string | null;
  ecrire(texte: string): void;
}

const memoireLocale: MemoireNoms = {
  lire: () => lireCle('local', CLE_NOMS_DU_JOUR),
  ecrire: (texte) => void ecrireCle('local', CLE_NOMS_DU_JOUR, texte),
};

function comptesDuJour(memoire: MemoireNoms, jour: string): Record<string, number> {
  try {
    const lu: unknown = JSON.parse(memoire.lire() ?? 'null');
    if (typeof lu === 'object' && lu !== null && (lu as { jour?: unknown }).jour === jour) {
      const comptes = (lu as { comptes?: unknown }).comptes;
      if (typeof comptes === 'object' && comptes !== null) return { ...(comptes as Record<string, number>) };
    }
  } catch {
    // An unreadable memory starts the day again.
  }
  return {};
}

/**
 * "registre-doleances-paysage-2026-12-14.pdf" for the first export of the day, then "…-2.pdf",
 * "…-3.pdf": each call takes the next name and remembers it.
 */
export function nomFichierDuJour(
  base: string,
  extension: string,
  maintenant: Date = new Date(),
  memoire: MemoireNoms = memoireLocale,
): string {
  const jour = jourDeFichier(maintenant);
  const nom = `${base}-${jour}`;
  const comptes = comptesDuJour(memoire, jour);
  const rang = (Number.isInteger(comptes[nom]) ? comptes[nom] : 0) + 1;
  comptes[nom] = rang;
  memoire.ecrire(JSON.stringify({ jour, comptes }));
  return `${nom}${rang > 1 ? `-${rang}` : ''}.${extension}`;
}

/** A PDF saved from the viewer: its base, the orientation in French, the day. */
export const nomFichierPdf = (base: string, orientation: Orientation, maintenant?: Date, memoire?: MemoireNoms): string =>
  nomFichierDuJour(`${base}-${MOT_ORIENTATION[orientation]}`, 'pdf', maintenant, memoire);

/** The name used when the viewer shares the PDF (no day: the receiver keeps it as they like). */
export const nomFichierPartage = (base: string, orientation: Orientation): string => `${base}-${MOT_ORIENTATION[orientation]}.pdf`;
