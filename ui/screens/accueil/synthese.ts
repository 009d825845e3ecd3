// Data of the summary report of all modules: one row per module with its count and its
// key figures, and the total. The document itself is built by the documents layer.
import type { DescripteurModule } from '../../core/catalogue';
import { calculerIndicateurs } from '../../core/indicateurs';
import type { ValeursFiche } from '../../core/fiche';
import { fichesReelles } from '../../core/fichesReelles';
import { formaterMontant, formaterNombreFrancais } from '../../core/nombres';

export interface LigneSynthese {
  nom: string;
  objetCentral: string;
  nombre: string;
  indicateurs: string;
}

export interface DonneesSynthese {
  lignes: LigneSynthese[];
  total: number;
}

export const EN_TETES_SYNTHESE = ['Module métier', 'Objet géré', 'Dossiers', 'Indicateurs clés'] as const;
export const ALIGNEMENTS_SYNTHESE = ['left', 'left', 'right', 'left'] as const;
export const LIBELLE_TOTAL_SYNTHESE = 'TOTAL GÉNÉRAL';

/** The module's key figures as one line of text, over its real records (its samples when it has none). */
export function texteIndicateurs(module: DescripteurModule, fiches: readonly ValeursFiche[], devise: string): string {
  const reelles = fiches.filter((f) => f.est_exemple !== true);
  const base = reelles.length > 0 ? reelles : fiches;
  const valeurs = calculerIndicateurs(module, base);
  if (valeurs.length === 0) return '—';
  return valeurs
    .map((v) => `${v.libelle} : ${v.estMontant ? formaterMontant(v.valeur, devise) : formaterNombreFrancais(v.valeur, 2)}`)
    .join(' · ');
}

/** `tables` maps each module's store name to its records; training records are left out here. */
export function donneesSynthese(
  catalogue: readonly DescripteurModule[],
  tables: Readonly<Record<string, readonly ValeursFiche[] | undefined>>,
  devise: string,
): DonneesSynthese {
  let total = 0;
  const lignes = catalogue.map((m) => {
    const fiches = fichesReelles(tables[m.table] ?? []);
    total += fiches.length;
    return {
      nom: m.nom,
      objetCentral: m.objetCentral,
      nombre: String(fiches.length),
      indicateurs: texteIndicateurs(m, fiches, devise),
    };
  });
  return { lignes, total };
}

/** Everything the summary document shows besides the organisation block and the date. */
export interface ContenuRapportSynthese {
  titre: string;
  sousTitre: string;
  reference: string;
  nomFichierBase: string;
  paires: { libelle: string; valeur: string }[];
  enTetes: readonly string[];
  alignements: readonly ('left' | 'right')[];
  lignes: string[][];
  ligneTotal: string[];
  signable: true;
}

export function contenuRapportSynthese(args: {
  donnees: DonneesSynthese;
  nomOrganisme: string;
  nomApplication: string;
  version: string;
  collaborateur: boolean;
  idCourtAppareil: string;
}): ContenuRapportSynthese {
  const { donnees } = args;
  return {
    titre: `Rapport de synthèse — ${args.nomOrganisme}`,
    sousTitre: `${args.nomApplication} (v${args.version})`,
    reference: 'SYN-CVR',
    nomFichierBase: 'Synthese-cvr',
    paires: [
      { libelle: 'Entreprise / Structure', valeur: args.nomOrganisme },
      { libelle: 'Appareil', valeur: args.collaborateur ? 'Équipe Wi-Fi' : args.idCourtAppareil || 'Local' },
      { libelle: 'Total enregistrements', valeur: `${donnees.total} dossier(s)` },
    ],
    enTetes: EN_TETES_SYNTHESE,
    alignements: ALIGNEMENTS_SYNTHESE,
    lignes: donnees.lignes.map((l) => [l.nom, l.objetCentral, l.nombre, l.indicateurs]),
    ligneTotal: [LIBELLE_TOTAL_SYNTHESE, '', String(donnees.total), ''],
    signable: true,
  };
}
