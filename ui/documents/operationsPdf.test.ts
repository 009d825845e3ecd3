import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { afterEach, beforeAll, describe, expect, it, vi } from 'vitest';
import { installerAndroid, installerBureau } from '../bridge/fauxHotes';
import type { MaveloNative } from '../bridge/hote';
import { fermerToutAuVerrou } from '../core/fermetureAuVerrou';
import { structureParDefaut } from '../core/structure';
import type { DescriptionDocument } from './description';
import * as generateur from './generateurPdf';
import { definirSourcePolices } from './generateurPdf';
import { messageErreurExport, messageExport, messageImpression } from './messagesModule';
import { exporterPdf, imprimerDocument } from './operationsPdf';

const doc: DescriptionDocument = {
  titre: 'Fiche',
  dateDocument: '01/01/2026',
  structure: structureParDefaut(),
  typeDocument: 'fiche',
  entetes: [],
  lignes: [],
  signable: false,
};

beforeAll(() => {
  definirSourcePolices(async (nom) =>
    nom === 'Roboto-Regular.ttf' ? new Uint8Array(readFileSync(join(process.cwd(), 'node_modules/pdfmake/fonts/Roboto', nom))) : null,
  );
});
afterEach(() => {
  vi.unstubAllGlobals();
  vi.restoreAllMocks();
});

describe('PDF export', () => {
  it.each([
    ['module1-portrait-1', 'module1-portrait-1.pdf'],
    ['rapport.PDF', 'rapport.PDF'],
  ])(
    'saves %s as %s through the desktop host, opening it by default',
    async (nom, attendu) => {
      const appels = installerBureau({ enregistrer_fichier_local: () => '/home/u/Documents/MAVELO/x.pdf' });
      const r = await exporterPdf(doc, nom);
      expect(r).toMatchObject({ ok: true, chemin: '/home/u/Documents/MAVELO/x.pdf' });
      const args = appels[0].args as { nomFichier: string; ouvrirApres: boolean; contenuBase64: string };
      expect([args.nomFichier, args.ouvrirApres]).toEqual([attendu, true]);
      // A face missing from the fonts falls back on the regular one: the PDF is still made.
      expect(Buffer.from(args.contenuBase64, 'base64').subarray(0, 5).toString()).toBe('%PDF-');
    },
    30_000,
  );

  it('returns the host failure unchanged', async () => {
    installerBureau({
      enregistrer_fichier_local: () => {
        throw 'Impossible de créer le dossier : Permission denied';
      },
    });
    const r = await exporterPdf(doc, 'x', false);
    expect(r.ok).toBe(false);
    expect(r.message).toContain('Permission denied');
  });
});

describe('a PDF that must not reach the host', () => {
  const printPdf = vi.fn(async () => undefined);
  const pasDePdf = async () => ({ ok: false, base64: '' });
  // The session locks while the PDF is being made: the document was asked for before.
  const verrouEntreTemps = async () => {
    fermerToutAuVerrou();
    return { ok: true, base64: 'JVBERi0=' };
  };
  type Resultat = { ok: boolean; message: string };
  it.each([
    [
      'save, generation not ok',
      pasDePdf,
      () => exporterPdf(doc, 'x', false),
      (r: Resultat) => messageExport(r.ok, r.message, 'portrait'),
      "Échec de l'export PDF.",
    ],
    [
      'print, generation not ok',
      pasDePdf,
      () => imprimerDocument(doc),
      (r: Resultat) => messageImpression(r.ok, r.message, 'portrait'),
      'Impression impossible.',
    ],
    [
      'save and open, session locked meanwhile',
      verrouEntreTemps,
      () => exporterPdf(doc, 'x', true),
      (r: Resultat) => messageExport(r.ok, r.message, 'portrait'),
      "Échec de l'export PDF.",
    ],
    [
      'print, session locked meanwhile',
      verrouEntreTemps,
      () => imprimerDocument(doc),
      (r: Resultat) => messageImpression(r.ok, r.message, 'portrait'),
      'Impression impossible.',
    ],
  ])('%s: hands nothing to the host and reports the failure', async (_nom, generation, agir, message, attendu) => {
    vi.spyOn(generateur, 'genererPdfBase64').mockImplementation(generation);
    const appels = installerBureau({ enregistrer_fichier_local: () => '/home/u/Documents/MAVELO/x.pdf' });
    installerAndroid({ printPdf } as unknown as MaveloNative);
    const r = await agir();
    expect(r.ok).toBe(false);
    expect(message(r)).toBe(attendu);
    expect(appels).toEqual([]);
    expect(printPdf).not.toHaveBeenCalled();
  });
});

describe('module screen file names and messages', () => {
  it('names files and words outcomes', () => {
    expect(messageExport(true, '', 'landscape')).toBe('Export PDF terminé (Paysage (A4 horizontal)).');
    expect(messageExport(false, '', 'portrait')).toBe("Échec de l'export PDF.");
    expect(messageExport(true, 'Fichier enregistré dans : /x.pdf', 'portrait')).toBe(
      'Fichier enregistré dans : /x.pdf (Portrait (A4 vertical))',
    );
    expect(messageImpression(true, '', 'portrait')).toBe('Impression prête (Portrait (A4 vertical)).');
    expect(messageImpression(false, '', 'portrait')).toBe('Impression impossible.');
    expect(messageErreurExport(new Error('boom'))).toBe('Erreur export PDF : boom');
  });
});
