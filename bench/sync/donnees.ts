// The records of the sync benchmark: 50,000 held here, and a packet of 50,000 of which half
// are equal to held ones, a quarter newer versions of held ones and a quarter new records.
import { moduleParId } from '../../ui/core/catalogue';
import type { Fiche } from '../../ui/core/fiche';

export const N = 50_000;
export const module = moduleParId('module5')!;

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

/** Held here: records 0 to 49,999 at version 1. */
export const fichesDetenues = (): Fiche[] => Array.from({ length: N }, (_, i) => fiche(i, 1));

/** 25,000 equal (0..24,999), 12,500 newer (25,000..37,499), 12,500 new (50,000..62,499). */
export const fichesDuPaquet = (): Fiche[] => [
  ...Array.from({ length: N / 2 }, (_, i) => fiche(i, 1)),
  ...Array.from({ length: N / 4 }, (_, i) => fiche(N / 2 + i, 2)),
  ...Array.from({ length: N / 4 }, (_, i) => fiche(N + i, 1)),
];
