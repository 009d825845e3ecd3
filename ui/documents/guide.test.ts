// The printed guide, generated as a real PDF and read back with pdftotext.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { describe, expect, it } from 'vitest';
import { CATALOGUE } from '../core/catalogue';
import { structureParDefaut } from '../core/structure';
import { definirSourcePolices, genererPdfBase64 } from './generateurPdf';
import { composerGuide, MESSAGES_GUIDE } from './guide';

const POLICES = join(process.cwd(), 'node_modules', 'pdfmake', 'fonts', 'Roboto');

describe('offline guide', { timeout: 60_000 }, () => {
  it('prints three numbered general sections, then one section per module in catalogue order', async () => {
    definirSourcePolices(async (nom) => new Uint8Array(readFileSync(join(POLICES, nom))));
    const { ok, base64 } = await genererPdfBase64(composerGuide('portrait', structureParDefaut()));
    expect(ok).toBe(true);
    const chemin = join(mkdtempSync(join(tmpdir(), 'mavelo-guide-')), 'Guide-Aide-cvr.pdf');
    writeFileSync(chemin, Buffer.from(base64, 'base64'));
    const texte = execFileSync('pdftotext', ['-layout', chemin, '-'], { encoding: 'utf8' }).replace(/\s+/g, ' ');

    const titres = [...texte.matchAll(/(\d\. (?:Travail|Mises à jour|Sauvegardes)|Module : [^(]+\()/g)].map((m) => m[1]);
    expect(titres).toEqual(['1. Travail', '2. Mises à jour', '3. Sauvegardes', ...CATALOGUE.map((m) => `Module : ${m.nom} (`)]);
    expect(CATALOGUE).toHaveLength(5);
    expect(texte).toContain('Manuel pratique pas-à-pas · Version 2.1.0');
  });

  // The guide's own texts, not the module screen's "(A4 Portrait)" suffix after the host's.
  it.each([
    ['export', true, '', 'Guide PDF enregistré.'],
    ['export', false, '', "Échec de l'export PDF."],
    [
      'export',
      true,
      'Fichier enregistré : /home/awa/Documents/Guide-Aide-cvr.pdf',
      'Fichier enregistré : /home/awa/Documents/Guide-Aide-cvr.pdf',
    ],
    ['impression', true, '', 'Impression prête.'],
    ['impression', false, '', 'Impression impossible.'],
    ['impression', true, "Aperçu d'impression A4 envoyé vers l'imprimante.", "Aperçu d'impression A4 envoyé vers l'imprimante."],
  ] as const)('%s (ok: %s, host: "%s") reads "%s"', (action, ok, hote, attendu) => {
    expect(MESSAGES_GUIDE[action](ok, hote)).toBe(attendu);
  });
});
