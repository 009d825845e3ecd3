// Real PDF files generated under Node and read back with poppler's tools.
import { execFileSync } from 'node:child_process';
import { mkdtempSync, readFileSync, writeFileSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';
import { beforeAll, describe, expect, it } from 'vitest';
import { moduleParId, type DescripteurModule } from '../core/catalogue';
import { structureParDefaut } from '../core/structure';
import { composerDocument, composerFicheVierge } from './composer';
import { composerCorrige, composerSujet } from './documentsEvaluation';
import type { DescriptionDocument } from './description';
import { definirSourcePolices, genererPdfBase64 } from './generateurPdf';

const DOSSIER_POLICES = join(process.cwd(), 'node_modules', 'pdfmake', 'fonts', 'Roboto');

function popplerPresent(): boolean {
  try {
    execFileSync('pdfinfo', ['-v'], { stdio: 'ignore' });
    return true;
  } catch {
    return false;
  }
}
const POPPLER = popplerPresent();
if (!POPPLER) console.warn('poppler (pdfinfo, pdffonts, pdftotext) absent: the checks of real PDF files are skipped.');

const outil = (nom: string, ...args: string[]): string => execFileSync(nom, args, { encoding: 'utf8' });
const dossier = mkdtempSync(join(tmpdir(), 'mavelo-pdf-'));
const structure = { ...structureParDefaut(), nomOrganisme: 'Comité de quartier Moungali', villeSignature: 'Pointe-Noire' };
const mod = (id: string) => moduleParId(id) as DescripteurModule;

async function ecrirePdf(nom: string, d: DescriptionDocument): Promise<string> {
  const { ok, base64 } = await genererPdfBase64(d);
  expect(ok).toBe(true);
  const chemin = join(dossier, nom);
  writeFileSync(chemin, Buffer.from(base64, 'base64'));
  return chemin;
}

beforeAll(() => {
  definirSourcePolices(async (nom) => new Uint8Array(readFileSync(join(DOSSIER_POLICES, nom))));
});

// The first file also loads the PDF builder, which takes a few seconds on a busy machine.
describe.skipIf(!POPPLER)('real PDF files', { timeout: 30_000 }, () => {
  it('a record sheet: portrait A4, Roboto embedded, upper-case title, accents intact', async () => {
    const m = mod('module1');
    const fiche = { ...m.exemples[0], id: 'abcdef0123456789', nom_administre: 'Hélène Ngoma — Zone côtière' };
    const chemin = await ecrirePdf(
      'fiche.pdf',
      composerDocument({
        module: m,
        fiches: [fiche],
        titre: m.objetCentral,
        orientation: 'portrait',
        genre: 'fiche',
        structure,
      }),
    );
    const info = outil('pdfinfo', chemin);
    expect(info).toMatch(/Page size:\s+595\.28 x 841\.89 pts/);
    expect(info).toMatch(/Pages:\s+1\n/);
    const polices = outil('pdffonts', chemin);
    for (const face of ['Roboto-Regular', 'Roboto-Medium'])
      expect(polices).toMatch(new RegExp(`\\+${face}\\s+CID TrueType\\s+\\S+\\s+yes`));
    const texte = outil('pdftotext', chemin, '-');
    expect(texte).toContain(m.objetCentral.toLocaleUpperCase('fr-FR'));
    expect(texte).toContain('Hélène Ngoma — Zone côtière');
    expect(texte).toContain('Comité de quartier Moungali');
    expect(texte).toContain('Fait à Pointe-Noire');
    expect(texte).toContain('A4 Portrait · Page 1 sur 1');
  });

  it('a three-page landscape list repeats its header and numbers its pages', async () => {
    const m = mod('module1');
    const fiches = Array.from({ length: 30 }, (_v, i) => ({ ...m.exemples[i % m.exemples.length], id: `id-${i}` }));
    const chemin = await ecrirePdf(
      'liste.pdf',
      composerDocument({
        module: m,
        fiches,
        titre: `État — ${m.nom}`,
        orientation: 'landscape',
        genre: 'liste',
        structure,
      }),
    );
    const info = outil('pdfinfo', chemin);
    expect(info).toMatch(/Page size:\s+841\.89 x 595\.28 pts/);
    expect(info).toMatch(/Pages:\s+3\n/);
    const page2 = outil('pdftotext', '-f', '2', '-l', '2', chemin, '-');
    expect(page2).toContain('A4 Paysage · Page 2 sur 3');
    expect(page2).toContain('N° registre / acte');
    const page3 = outil('pdftotext', '-f', '3', '-l', '3', chemin, '-');
    expect(page3).toContain('TOTAL (30)');
    expect(page3).toContain('Signature et cachet');
  });

  it('a blank form: no signature block, its "[ ]" column printed', async () => {
    const chemin = await ecrirePdf('vierge.pdf', composerFicheVierge(mod('module5'), structure, 'portrait'));
    expect(outil('pdfinfo', chemin)).toMatch(/Pages:\s+1\n/);
    const texte = outil('pdftotext', chemin, '-');
    expect(texte).toContain(`FICHE DE SAISIE VIERGE — ${mod('module5').nom.toLocaleUpperCase('fr-FR')}`);
    expect(texte).toMatch(/\[ ?\]/); // pdftotext may drop the space between the brackets
    expect(texte).toContain('Réf. app');
    expect(texte).not.toContain('Fait à');
  });

  // A question's heading never sits at the foot of a page with its box and options on the
  // next: every page holds whole questions only, in both orientations and all modules.
  it('subject and correction keep each question whole on one page', async () => {
    const ctx = { apprenant: 'Awa Mabiala', structure, note: 16 };
    for (const m of ['module1', 'module2', 'module3', 'module4', 'module5'].map(mod)) {
      for (const orientation of ['portrait', 'landscape'] as const) {
        for (const [nature, d] of [
          ['sujet', composerSujet(m, orientation, ctx)],
          ['corrige', composerCorrige(m, orientation, ctx)],
        ] as const) {
          const chemin = await ecrirePdf(`${nature}-${m.id}-${orientation}.pdf`, d);
          const pages = Number(/Pages:\s+(\d+)/.exec(outil('pdfinfo', chemin))?.[1]);
          let questions = 0;
          for (let p = 1; p <= pages; p++) {
            const texte = outil('pdftotext', '-f', String(p), '-l', String(p), chemin, '-');
            const titres = (texte.match(/Question \d\/5/g) ?? []).length;
            // The last option of every question ends its box.
            const fins =
              d.sections?.filter((s) => s.insecable).filter((s) => texte.includes(s.points?.at(-1)?.slice(4) ?? '\u0000')).length ?? 0;
            const lieu = `${nature} ${m.id} ${orientation} page ${p}`;
            expect(fins, lieu).toBe(titres);
            if (nature === 'corrige') expect((texte.match(/Explication :/g) ?? []).length, lieu).toBe(titres);
            questions += titres;
          }
          expect(questions).toBe(5);
        }
      }
    }
  }, 120_000);
});
