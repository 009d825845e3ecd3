// The CSV file of a module's list: header of catalogue labels, one line per listed record
// with its stored values, file name and result message.
import type { DescripteurModule } from '../core/catalogue';
import type { ValeursFiche } from '../core/fiche';
import { champCsv, FIN_LIGNE_CSV, MARQUE_ORDRE_OCTETS, SEPARATEUR_CSV } from './csvCellules';
import { baseNomFichier, nomFichierDuJour, type MemoireNoms } from './nomsFichiers';

export const TYPE_MIME_CSV = 'text/csv;charset=utf-8';

const ligne = (cellules: readonly unknown[]): string => cellules.map(champCsv).join(SEPARATEUR_CSV);

/** The whole file as text: byte-order mark, header, records in the order given, CR LF between lines. */
export function texteCsv(module: DescripteurModule, fiches: readonly ValeursFiche[]): string {
  const lignes = [ligne(module.champs.map((c) => c.libelle))];
  for (const f of fiches) lignes.push(ligne(module.champs.map((c) => f[c.cle])));
  return MARQUE_ORDRE_OCTETS + lignes.join(FIN_LIGNE_CSV);
}

/** "registre-doleances-2026-12-14.csv", then "…-2.csv" for the second export of the day. */
export const nomFichierCsv = (module: Pick<DescripteurModule, 'nomCourt'>, maintenant?: Date, memoire?: MemoireNoms): string =>
  nomFichierDuJour(baseNomFichier(module, 'liste'), 'csv', maintenant, memoire);

export const messageExportCsv = (ok: boolean, nombre: number, messageHote: string): string =>
  ok ? `${nombre} ligne(s) CSV exportée(s). ${messageHote}` : messageHote;
