// An exported CSV file opened by a real spreadsheet program (LibreOffice, headless): the file
// is converted with formula evaluation switched on, and each cell must come back as written.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { afterAll, describe, expect, it } from 'vitest';
import { moduleParId } from '../core/catalogue';
import { decouperLignesCsv } from './csvCellules';
import { texteCsv } from './csvExport';

function libreOfficePresent(): boolean {
  try {
    execFileSync('libreoffice', ['--version'], { stdio: 'ignore', timeout: 60_000 });
    return true;
  } catch {
    return false;
  }
}
const LIBREOFFICE = libreOfficePresent();
if (!LIBREOFFICE) console.warn('LibreOffice absent: the spreadsheet check of exported CSV files is skipped.');

// Import: ";" separator, '"' quotes, UTF-8, from line 1, standard cells, no special-number
// detection, formulas evaluated. Export: "," separator, every text cell quoted, numbers bare.
const FILTRE_LECTURE = 'CSV:59,34,76,1,,0,false,false,false,false,false,-1,true';
const FILTRE_ECRITURE = 'csv:Text - txt - csv (StarCalc):44,34,76,1,,0,true';

const dossier = mkdtempSync(join(tmpdir(), 'mavelo-csv-tableur-'));
afterAll(() => rmSync(dossier, { recursive: true, force: true }));

/** The cells of one output line: a quoted text comes back as `"text"`, a number bare. */
function cellulesSortie(ligne: string): string[] {
  const cellules: string[] = [];
  let i = 0;
  for (;;) {
    if (ligne[i] === '"') {
      let texte = '';
      for (i++; i < ligne.length; i++) {
        if (ligne[i] !== '"') texte += ligne[i];
        else if (ligne[i + 1] === '"') texte += ligne[++i];
        else break;
      }
      cellules.push(`"${texte}"`);
      i++;
    } else {
      const fin = ligne.indexOf(',', i) < 0 ? ligne.length : ligne.indexOf(',', i);
      cellules.push(ligne.slice(i, fin));
      i = fin;
    }
    if (ligne[i] !== ',') return cellules;
    i++;
  }
}

describe.skipIf(!LIBREOFFICE)('exported CSV in a spreadsheet program', () => {
  it('splits the columns on ";", keeps accents and numbers, shows formula-like texts as text', () => {
    const m = moduleParId('module1')!;
    const fiche = {
      ...m.exemples[0],
      num_registre: '=1+1',
      nom_administre: 'Hélène Ngoma; "la doyenne"',
      zone_bloc: '@SUM(A1)',
      telephone_usager: '+242 06 123 45 67',
      nb_personnes: 12,
      timbre_frais: -5000,
      observations: 'Pièce vue, visa côté',
    };
    const entree = join(dossier, 'module1.csv');
    writeFileSync(entree, texteCsv(m, [fiche]), 'utf8');
    execFileSync(
      'libreoffice',
      [
        `-env:UserInstallation=file://${join(dossier, 'profil')}`,
        '--headless',
        `--infilter=${FILTRE_LECTURE}`,
        '--convert-to',
        FILTRE_ECRITURE,
        '--outdir',
        join(dossier, 'sortie'),
        entree,
      ],
      { stdio: 'ignore', timeout: 150_000 },
    );
    const lignes = decouperLignesCsv(readFileSync(join(dossier, 'sortie', 'module1.csv'), 'utf8'));
    expect(lignes).toHaveLength(2);
    expect(cellulesSortie(lignes[0])).toEqual(m.champs.map((c) => `"${c.libelle}"`));
    const cellules = cellulesSortie(lignes[1]);
    const valeur = (cle: string) => cellules[m.champs.findIndex((c) => c.cle === cle)];
    expect(cellules).toHaveLength(m.champs.length);
    expect(valeur('num_registre')).toBe(`"'=1+1"`);
    expect(valeur('zone_bloc')).toBe(`"'@SUM(A1)"`);
    expect(valeur('telephone_usager')).toBe(`"'+242 06 123 45 67"`);
    expect(valeur('nom_administre')).toBe('"Hélène Ngoma; "la doyenne""');
    expect(valeur('observations')).toBe('"Pièce vue, visa côté"');
    expect(valeur('date_acte')).toBe(`"${String(m.exemples[0].date_acte)}"`);
    expect(valeur('nb_personnes')).toBe('12');
    expect(valeur('timbre_frais')).toBe('-5000');
  }, 180_000);
});
