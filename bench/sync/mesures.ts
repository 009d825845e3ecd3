// Sync packet benchmark: a packet of 50,000 budget records imported into a database that
// already holds 50,000 of them (half the packet equal to what is held, a quarter newer
// versions, a quarter new records). Prints the parse, check and import times and the heap
// growth during the import. Run with bench/sync/run.sh.
import Dexie from 'dexie';
import { expect, it } from 'vitest';
import { base, fermerBase, NOM_BASE } from '../../ui/core/base';
import { moduleParId } from '../../ui/core/catalogue';
import type { Fiche } from '../../ui/core/fiche';
import { comparerTable } from '../../ui/team/comparerTable';
import { importerPaquet } from '../../ui/team/paquetSync';
import { lirePaquetRecu } from '../../ui/team/paquetRecu';

const N = 50_000;
const module = moduleParId('module5')!;
const acteur = { identifiant: 'bench', role: 'proprietaire' };

function fiche(i: number, version: number): Fiche {
  const instant = new Date(Date.UTC(2025, 0, 1) + i * 60_000).toISOString();
  return {
    id: `bench-${i}`,
    op_uuid: `op-${i}-${version}`,
    version_enregistrement: version,
    cree_le: instant,
    modifie_le: instant,
    est_formation: false,
    est_exemple: false,
    code_piece: `CAI-2026-${String(i).padStart(5, '0')}`,
    date_operation: '12/03/2026',
    source_beneficiaire: `Comité de quartier ${i}`,
    ligne_budget: module.champs[3].options![i % 5],
    mode_paiement: module.champs[4].options![i % 3],
    montant_attendu: 1000 + i,
    montant_verse: version * 100,
    reste_a_payer: 900 + i - version * 100,
    statut: module.champs[8].options![i % 4],
    observations: `Version ${version} de la pièce ${i}`,
  };
}

const ramasser = (): void => (globalThis as { gc?: () => void }).gc?.();
const mo = (octets: number): string => `${(octets / 1024 / 1024).toFixed(1)} Mo`;

async function chrono<T>(f: () => Promise<T> | T): Promise<[number, T]> {
  const t0 = performance.now();
  const v = await f();
  return [performance.now() - t0, v];
}

it('sync packet import benchmark', async () => {
  fermerBase();
  await Dexie.delete(NOM_BASE);
  // Held here: records 0 to 49,999 at version 1.
  await base().tableModule(module.table).bulkPut(Array.from({ length: N }, (_, i) => fiche(i, 1)));
  // The packet: 25,000 equal (0..24,999), 12,500 newer (25,000..37,499), 12,500 new (50,000..62,499).
  const entrantes = [
    ...Array.from({ length: N / 2 }, (_, i) => fiche(i, 1)),
    ...Array.from({ length: N / 4 }, (_, i) => fiche(N / 2 + i, 2)),
    ...Array.from({ length: N / 4 }, (_, i) => fiche(N + i, 1)),
  ];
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
  const releve = setInterval(() => (pic = Math.max(pic, process.memoryUsage().heapUsed)), 5);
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
      '(IndexedDB simulée en mémoire)',
    ].join('\n'),
  );
});
