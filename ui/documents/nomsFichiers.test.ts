import { describe, expect, it } from 'vitest';
import { moduleParId } from '../core/catalogue';
import { nomFichierCsv } from './csvExport';
import { baseNomFichier, nomFichierPartage, nomFichierPdf, type MemoireNoms } from './nomsFichiers';

const memoire = (): MemoireNoms & { texte: string | null } => {
  const m = { texte: null as string | null, lire: () => m.texte, ecrire: (t: string) => void (m.texte = t) };
  return m;
};

const m2 = moduleParId('module2')!;
const m1 = moduleParId('module1')!;
const LUNDI = new Date(2026, 11, 14, 9, 30);
const MARDI = new Date(2026, 11, 15, 8, 0);

describe('names of exported files', () => {
  it('says in French words what the file holds and on which day', () => {
    const m = memoire();
    expect(nomFichierPdf(baseNomFichier(m2, 'liste'), 'landscape', LUNDI, m)).toBe('registre-doleances-paysage-2026-12-14.pdf');
    expect(nomFichierPdf(baseNomFichier(m1, 'vierge'), 'portrait', LUNDI, m)).toBe('fiche-vierge-delegation-portrait-2026-12-14.pdf');
    expect(nomFichierPdf(baseNomFichier(m1, 'fiche'), 'portrait', LUNDI, m)).toBe('fiche-delegation-portrait-2026-12-14.pdf');
    expect(nomFichierCsv(m2, LUNDI, m)).toBe('registre-doleances-2026-12-14.csv');
    expect(nomFichierPartage(baseNomFichier(m2, 'liste'), 'landscape')).toBe('registre-doleances-paysage.pdf');
  });

  it('numbers the second export of the same name on the same day, and starts again the next day', () => {
    const m = memoire();
    expect([LUNDI, LUNDI, LUNDI].map((d) => nomFichierCsv(m2, d, m))).toEqual([
      'registre-doleances-2026-12-14.csv',
      'registre-doleances-2026-12-14-2.csv',
      'registre-doleances-2026-12-14-3.csv',
    ]);
    // Another name of the same day keeps its own count.
    expect(nomFichierCsv(m1, LUNDI, m)).toBe('registre-delegation-2026-12-14.csv');
    expect(nomFichierCsv(m2, MARDI, m)).toBe('registre-doleances-2026-12-15.csv');
    m.texte = '{"jour": "2026-12-15", "comptes": "abîmé"}';
    expect(nomFichierCsv(m2, MARDI, m)).toBe('registre-doleances-2026-12-15.csv');
  });
});
