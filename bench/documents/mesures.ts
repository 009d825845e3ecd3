// Documents: time to compose and generate the PDF of a landscape list of 1,000 records
// (next to 100 records, measured in the same run), beside Chromium's headless print to PDF
// of the same document's print page (what a user could do instead), and the JavaScript
// loaded at start-up.
import { readFileSync, statSync } from 'node:fs';
import { loadavg } from 'node:os';
import { join } from 'node:path';
import { it } from 'vitest';
import { launchChromium } from '../../e2e/support/chromium';
import { moduleParId } from '../../ui/core/catalogue';
import { structureParDefaut } from '../../ui/core/structure';
import { composerDocument } from '../../ui/documents/composer';
import { construireDefinitionPdf } from '../../ui/documents/definitionPdf';
import { definirSourcePolices, pdfDeDefinition } from '../../ui/documents/generateurPdf';
import { construireHtmlImpression } from '../../ui/documents/pageImpression';

const DIST = process.env.MAVELO_DIST ?? join(process.cwd(), 'dist');
const POLICES = join(process.cwd(), 'node_modules', 'pdfmake', 'fonts', 'Roboto');
const REPETITIONS = 5;
const m1 = moduleParId('module1')!;

const mediane = (v: number[]): number => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];
const ko = (octets: number): string => `${(octets / 1024).toFixed(1)} Kio`;

function fiches(n: number) {
  return Array.from({ length: n }, (_v, i) => ({ ...m1.exemples[i % m1.exemples.length], id: `bench-${i}`, num_registre: `ACT-${i}` }));
}

const liste = (n: number) =>
  composerDocument({
    module: m1,
    fiches: fiches(n),
    titre: `État — ${m1.nom}`,
    orientation: 'landscape',
    genre: 'liste',
    structure: structureParDefaut(),
  });

/** Chromium (already running, as a user's browser would be) prints the same list's print page to PDF. */
async function mesurerChromium(n: number) {
  const navigateur = await launchChromium();
  try {
    const page = await navigateur.newPage();
    const d = liste(n);
    const fois: number[] = [];
    let taille = 0;
    let premiere = NaN;
    for (let r = 0; r <= REPETITIONS; r++) {
      const t0 = performance.now();
      await page.setContent(construireHtmlImpression(d, '01/01/2026'));
      const pdf = await page.pdf({ preferCSSPageSize: true, printBackground: true });
      // The first run warms Chromium up, as the chauffe run does for ours; it is printed apart.
      if (r > 0) fois.push(performance.now() - t0);
      else premiere = performance.now() - t0;
      taille = pdf.length;
    }
    return { generation: mediane(fois), premiere, taille };
  } finally {
    await navigateur.close();
  }
}

/** Our PDF of n rows once; `compacter` false measures the pages as the builder writes them. */
async function mesurerUneFois(n: number, compacter = true) {
  const f = fiches(n);
  const t0 = performance.now();
  const d = composerDocument({
    module: m1,
    fiches: f,
    titre: `État — ${m1.nom}`,
    orientation: 'landscape',
    genre: 'liste',
    structure: structureParDefaut(),
  });
  const definition = construireDefinitionPdf(d, '01/01/2026');
  const t1 = performance.now();
  const { base64 } = await pdfDeDefinition(definition, compacter);
  const t2 = performance.now();
  return { composition: t1 - t0, generation: t2 - t1, taille: Buffer.byteLength(base64, 'base64') };
}

/** Each variant measured REPETITIONS times, in turn with the others (a noisy machine slows them alike). */
async function mesurer(variantes: readonly { n: number; compacter: boolean }[]) {
  const fois = variantes.map(() => ({ composition: [] as number[], generation: [] as number[], taille: 0 }));
  for (let r = 0; r < REPETITIONS; r++) {
    for (const [i, v] of variantes.entries()) {
      const m = await mesurerUneFois(v.n, v.compacter);
      fois[i].composition.push(m.composition);
      fois[i].generation.push(m.generation);
      fois[i].taille = m.taille;
    }
  }
  return fois.map((f) => ({ composition: mediane(f.composition), generation: mediane(f.generation), taille: f.taille }));
}

/** The page's entry script and the chunks it preloads: what runs before any PDF is asked for. */
function scriptsInitiaux(): { fichiers: string[]; octets: number } {
  const html = readFileSync(join(DIST, 'index.html'), 'utf8');
  const fichiers = [...html.matchAll(/<(?:script[^>]*src|link[^>]*rel="modulepreload"[^>]*href)="([^"]+\.js)"/g)].map((m) => m[1]);
  return { fichiers, octets: fichiers.reduce((s, f) => s + statSync(join(DIST, f)).size, 0) };
}

it('documents: PDF of a 1,000-row landscape list and start-up JavaScript', async () => {
  definirSourcePolices(async (nom) => new Uint8Array(readFileSync(join(POLICES, nom))));
  const charge = () =>
    loadavg()
      .map((v) => v.toFixed(2))
      .join(' ');
  console.log(`charge moyenne (1, 5, 15 min) au départ : ${charge()}`);
  await pdfDeDefinition(
    construireDefinitionPdf(
      composerDocument({
        module: m1,
        fiches: fiches(1),
        titre: 'chauffe',
        orientation: 'landscape',
        genre: 'liste',
        structure: structureParDefaut(),
      }),
    ),
  );
  const [petit, grand, brut] = await mesurer([
    { n: 100, compacter: true },
    { n: 1_000, compacter: true },
    { n: 1_000, compacter: false },
  ]);
  console.log(
    `liste paysage 100 lignes   : composition ${petit.composition.toFixed(1)} ms, PDF ${petit.generation.toFixed(0)} ms, ${ko(petit.taille)}`,
  );
  console.log(
    `liste paysage 1 000 lignes : composition ${grand.composition.toFixed(1)} ms, PDF ${grand.generation.toFixed(0)} ms, ${ko(grand.taille)}`,
  );
  console.log(`rapport 1 000 / 100 lignes : ×${(grand.generation / petit.generation).toFixed(1)} (PDF)`);
  const chromium = await mesurerChromium(1_000);
  console.log(
    `Chromium, page d'impression 1 000 lignes vers PDF : ${chromium.generation.toFixed(0)} ms, ${ko(chromium.taille)} (première impression, à froid : ${chromium.premiere.toFixed(0)} ms)`,
  );
  console.log(`sans raccourcir les pages, 1 000 lignes : PDF ${brut.generation.toFixed(0)} ms, ${ko(brut.taille)}`);
  console.log(
    `notre PDF / Chromium (1 000 lignes) : ×${(grand.generation / chromium.generation).toFixed(2)} du temps, ×${(grand.taille / chromium.taille).toFixed(2)} de la taille`,
  );
  console.log(`notre PDF / première impression de Chromium : ×${(grand.generation / chromium.premiere).toFixed(2)} du temps`);
  console.log(
    `sans raccourcir / Chromium (1 000 lignes) : ×${(brut.generation / chromium.generation).toFixed(2)} du temps, ×${(brut.taille / chromium.taille).toFixed(2)} de la taille`,
  );
  console.log(`charge moyenne (1, 5, 15 min) à la fin : ${charge()}`);

  const { fichiers, octets } = scriptsInitiaux();
  const constructeur = fichiers.filter((f) => /pdfmake/i.test(f));
  console.log(
    `JavaScript initial : ${ko(octets)} en ${fichiers.length} fichier(s) ; constructeur PDF inclus : ${constructeur.length ? constructeur.join(', ') : 'non'}`,
  );
}, 600_000);
