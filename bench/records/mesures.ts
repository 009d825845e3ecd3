// Records benchmark: list load, one-keystroke search, sorts and one save over 10,000 and
// 50,000 records of the budget module, printed side by side. Run with bench/records/run.sh.
import { it } from 'vitest';
import { base } from '../../ui/core/base';
import { baseNeuve } from '../../ui/core/baseNeuve';
import { moduleParId, type Tri } from '../../ui/core/catalogue';
import { enregistrerFiche } from '../../ui/core/enregistrements';
import type { Fiche } from '../../ui/core/fiche';
import { appliquerVue, chargerListe, FILTRE_TOUS, ListePreparee, ordreTri, type Vue } from '../../ui/core/liste';

const TAILLES = [10_000, 50_000];
const REPETITIONS = 15;
const module = moduleParId('module5')!;
const acteur = { identifiant: 'bench', role: 'proprietaire' };

const MOTS = [
  'Mairie',
  'Zone',
  'Quincaillerie',
  'Éclairage',
  'Forage',
  'Caniveau',
  'Comité',
  'Dalot',
  'Marché',
  'École',
  'Cotisation',
  'Fournisseur',
  'Maçons',
  'Trésorier',
  'Contrôleur',
  'Délibération',
  'Subvention',
  'Ciment',
];

function aleatoire(graine: number): () => number {
  let x = graine;
  return () => {
    x = (x * 1103515245 + 12345) % 2147483648;
    return x / 2147483648;
  };
}

function genererFiches(n: number): Fiche[] {
  const r = aleatoire(42);
  const mot = () => MOTS[Math.floor(r() * MOTS.length)];
  const base0 = Date.UTC(2024, 0, 1);
  return Array.from({ length: n }, (_, i) => {
    const instant = new Date(base0 + Math.floor(r() * 3e10)).toISOString();
    const attendu = Math.floor(r() * 5_000_000);
    const verse = Math.floor(r() * attendu);
    const j = String(1 + Math.floor(r() * 28)).padStart(2, '0');
    const m = String(1 + Math.floor(r() * 12)).padStart(2, '0');
    return {
      id: `bench-${i}`,
      op_uuid: `op-bench-${i}`,
      version_enregistrement: 1,
      cree_le: instant,
      modifie_le: instant,
      est_formation: false,
      est_exemple: false,
      code_piece: `CAI-2026-${String(i).padStart(5, '0')}`,
      date_operation: `${j}/${m}/2026`,
      source_beneficiaire: `${mot()} ${mot()} ${i}`,
      ligne_budget: module.champs[3].options![i % 5],
      mode_paiement: module.champs[4].options![i % 3],
      montant_attendu: attendu,
      montant_verse: verse,
      reste_a_payer: attendu - verse,
      statut: module.champs[8].options![i % 4],
      observations: `${mot()} ${mot()} ${mot()} réglé par ${mot()}`,
    };
  });
}

async function chrono<T>(f: () => Promise<T> | T): Promise<[number, T]> {
  const t0 = performance.now();
  const v = await f();
  return [performance.now() - t0, v];
}

/** Collects garbage between measurements when node runs with --expose-gc, so one run does not pay for another. */
const ramasser = (): void => (globalThis as { gc?: () => void }).gc?.();

async function mediane(f: () => unknown): Promise<number> {
  ramasser();
  await f();
  const durees: number[] = [];
  for (let i = 0; i < REPETITIONS; i++) durees.push((await chrono(f))[0]);
  durees.sort((a, b) => a - b);
  return durees[Math.floor(durees.length / 2)];
}

it('records benchmark', async () => {
  const lignes: Record<string, number[]> = {};
  const noter = (nom: string, i: number, ms: number) => ((lignes[nom] ??= [])[i] = ms);
  const preparees: ListePreparee<Fiche>[] = [];
  // Database work, one size after the other.
  for (const [i, n] of TAILLES.entries()) {
    await baseNeuve();
    await base().tableModule(module.table).bulkPut(genererFiches(n));
    await ajouterQuelquesEntrees();
    ramasser();
    const [tChargement, liste] = await chrono(() => chargerListe(module, false));
    noter('chargement de la liste (lecture, ordre récent)', i, tChargement);
    const [tPreparation, preparee] = await chrono(() => {
      const p = new ListePreparee(module, liste);
      p.ordre(module.triDefaut);
      return p;
    });
    noter('préparation (textes de recherche, tri par défaut)', i, tPreparation);
    preparees.push(preparee);
    let k = 0;
    noter(
      'enregistrement d’une fiche (transaction, tombstones, journal)',
      i,
      await mediane(() => enregistrerFiche(module.table, { id: `bench-${k++}`, montant_verse: k }, acteur)),
    );
  }
  // In-memory work, the sizes measured in turn so that the machine's load weighs on both alike.
  const vue = (recherche: string, tri: Tri | undefined = module.triDefaut): Vue => ({ filtreStatut: FILTRE_TOUS, recherche, tri });
  const operations: [string, (p: ListePreparee<Fiche>) => unknown][] = [
    ['frappe « e » (presque tout retenu), tri par défaut', (p) => p.appliquer(vue('e'))],
    ['frappe « q » (peu retenu), tri par défaut', (p) => p.appliquer(vue('q'))],
    ['frappe « q » + filtre de statut', (p) => p.appliquer({ ...vue('q'), filtreStatut: 'Clôturé' })],
    ['frappe « e » sans liste préparée (textes en cache)', (p) => appliquerVue(p.fiches, module, vue('e', undefined))],
    ['tri montant, premier clic (montant_attendu)', (p) => ordreTri(p.fiches, module, { colonne: 'montant_attendu', sens: 'desc' })],
    ['tri texte, premier clic (source_beneficiaire)', (p) => ordreTri(p.fiches, module, { colonne: 'source_beneficiaire', sens: 'asc' })],
    ['tri date, premier clic (date_operation)', (p) => ordreTri(p.fiches, module, { colonne: 'date_operation', sens: 'asc' })],
  ];
  for (const [nom, f] of operations) {
    const durees: number[][] = preparees.map(() => []);
    for (const p of preparees) f(p);
    for (let r = 0; r < REPETITIONS; r++) {
      preparees.forEach((p, i) => {
        const t0 = performance.now();
        f(p);
        durees[i].push(performance.now() - t0);
      });
    }
    durees.forEach((d, i) => noter(nom, i, d.sort((a, b) => a - b)[Math.floor(d.length / 2)]));
  }
  const largeur = Math.max(...Object.keys(lignes).map((l) => l.length));
  const entete = `${'opération'.padEnd(largeur)} | ${TAILLES.map((t) => `${t} fiches`.padStart(14)).join(' | ')} | rapport`;
  const sortie = [entete, '-'.repeat(entete.length)];
  for (const [nom, v] of Object.entries(lignes)) {
    sortie.push(`${nom.padEnd(largeur)} | ${v.map((ms) => `${ms.toFixed(2)} ms`.padStart(14)).join(' | ')} | ${(v[1] / v[0]).toFixed(1)}×`);
  }
  console.log(`\n${sortie.join('\n')}\n(médiane de ${REPETITIONS} mesures sauf chargement et préparation ; IndexedDB simulée en mémoire)`);
});

/** A journal that is not empty, as on a device in use. */
async function ajouterQuelquesEntrees(): Promise<void> {
  for (let i = 0; i < 50; i++) await enregistrerFiche(module.table, { id: `bench-${i}`, montant_verse: i }, acteur);
}
