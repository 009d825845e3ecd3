// Sync packet benchmark: a packet of 50,000 budget records imported into a database that
// already holds 50,000 of them (half the packet equal to what is held, a quarter newer
// versions, a quarter new records). Prints the parse, check and import times and the heap
// growth during the import. Run with bench/sync/run.sh.
import { expect, it } from 'vitest';
import { base } from '../../ui/core/base';
import { baseNeuve } from '../../ui/core/baseNeuve';
import { comparerTable } from '../../ui/team/comparerTable';
import { importerPaquet } from '../../ui/team/paquetSync';
import { lirePaquetRecu } from '../../ui/team/paquetRecu';
import { fichesDetenues, fichesDuPaquet, module, N } from './donnees';

const acteur = { identifiant: 'bench', role: 'proprietaire' };

const ramasser = (): void => (globalThis as { gc?: () => void }).gc?.();
const mo = (octets: number): string => `${(octets / 1024 / 1024).toFixed(1)} Mo`;

async function chrono<T>(f: () => Promise<T> | T): Promise<[number, T]> {
  const t0 = performance.now();
  const v = await f();
  return [performance.now() - t0, v];
}

it('sync packet import benchmark', async () => {
  await baseNeuve();
  await base().tableModule(module.table).bulkPut(fichesDetenues());
  const entrantes = fichesDuPaquet();
  let texte: string | undefined = JSON.stringify({ version_format: 1, tables: { [module.table]: entrantes }, tombstones: [] }, null, 2);
  entrantes.length = 0;
  const taille = texte.length;
  ramasser();
  const [tAnalyse, valeur] = await chrono(() => JSON.parse(texte!) as unknown);
  texte = undefined;
  const [tVerification, lu] = await chrono(() => lirePaquetRecu(valeur));
  const [tLecture, locales] = await chrono(() => base().tableModule(module.table).toArray());
  const [tClassement] = await chrono(() => comparerTable(locales, lu.tables.find(([t]) => t === module.table)![1], module.table));
  locales.length = 0;
  ramasser();
  const tas0 = process.memoryUsage().heapUsed;
  let pic = tas0;
  // The timer also tells how long the page would have gone without a turn.
  let dernierTour = performance.now();
  let plusLongueAttente = 0;
  const releve = setInterval(() => {
    pic = Math.max(pic, process.memoryUsage().heapUsed);
    const t = performance.now();
    plusLongueAttente = Math.max(plusLongueAttente, t - dernierTour);
    dernierTour = t;
  }, 5);
  const [tImport, bilan] = await chrono(() => importerPaquet(valeur, acteur));
  clearInterval(releve);
  expect(bilan).toMatchObject({ ok: true, ajoutes: N / 4, remplaces: N / 4, supprimes: 0, conflits: 0 });
  console.log(
    [
      '',
      `paquet : ${N} fiches, ${mo(taille)} de JSON ; base : ${N} fiches (1/2 égales, 1/4 plus récentes, 1/4 nouvelles)`,
      `analyse JSON                          ${tAnalyse.toFixed(0).padStart(8)} ms`,
      `vérification des bornes               ${tVerification.toFixed(0).padStart(8)} ms`,
      `lecture des ${N} fiches de la base      ${tLecture.toFixed(0).padStart(8)} ms`,
      `classement par id (comparerTable)     ${tClassement.toFixed(0).padStart(8)} ms`,
      `import complet (vérification, lecture, classement, écriture) ${tImport.toFixed(0).padStart(8)} ms`,
      `croissance du tas pendant l'import (pic relevé toutes les 5 ms) ${mo(pic - tas0)}`,
      `plus longue attente d'un minuteur de 5 ms pendant l'import       ${plusLongueAttente.toFixed(0).padStart(8)} ms`,
      '(IndexedDB simulée en mémoire)',
    ].join('\n'),
  );
});
