// The static catalogue of the five registers: fields, list columns, default sort,
// indicators, official document and sample records. Its order is the order of every
// menu, bar and report. Computing the indicators is `indicateurs.ts`'s job, making codes
// `codesAutomatiques.ts`'s.
import { aujourdhui } from './dates';
import { genererCode } from './codesAutomatiques';
import type { ValeursFiche } from './fiche';

export type TypeChamp = 'texte' | 'date' | 'select' | 'statut' | 'entier' | 'montant' | 'calcule' | 'textarea';

/** Default value of a new record: today's date, or a dated code with a prefix (e.g. CAI-2026-4821). */
export type RegleAuto = { readonly genre: 'aujourdhui' } | { readonly genre: 'code'; readonly prefixe: string };

export interface DescripteurChamp {
  readonly cle: string;
  readonly libelle: string;
  readonly type: TypeChamp;
  readonly obligatoire: boolean;
  readonly court: boolean;
  readonly options?: readonly string[];
  /** Only for `statut` fields: the options that say the matter is done; a new record never starts on one. */
  readonly finaux?: readonly string[];
  readonly auto?: RegleAuto;
  /** Only for `calcule` fields: the value computed from the record. */
  readonly calcule?: (fiche: ValeursFiche) => number;
}

export type SensTri = 'asc' | 'desc';

export interface Tri {
  readonly colonne: string;
  readonly sens: SensTri;
}

/** Sum of a numeric field (records with statut "Annulée" left out), or a count (optionally of one status). */
export type RegleIndicateur = { readonly forme: 'somme'; readonly cle: string } | { readonly forme: 'compte'; readonly statut?: string };

export interface Indicateur {
  readonly libelle: string;
  readonly estMontant: boolean;
  readonly regle: RegleIndicateur;
}

export interface DocumentModule {
  readonly id: string;
  readonly nom: string;
  readonly format: 'A4';
  readonly signable: boolean;
}

export interface DescripteurModule {
  readonly id: string;
  readonly nom: string;
  readonly nomCourt: string;
  readonly icone: string;
  readonly table: string;
  readonly objetCentral: string;
  readonly champs: readonly DescripteurChamp[];
  readonly colonnes: readonly string[];
  readonly triDefaut: Tri;
  readonly indicateurs: readonly Indicateur[];
  readonly documents: readonly DocumentModule[];
  readonly exemples: readonly ValeursFiche[];
}

/** A value taken as a number; anything that is not a finite number counts 0. */
function nombreOuZero(valeur: unknown): number {
  const n = Number(valeur);
  return Number.isFinite(n) ? n : 0;
}

/** `reste_a_payer`: what remains to be paid, never below 0. */
export function calculerResteAPayer(fiche: ValeursFiche): number {
  return Math.max(0, nombreOuZero(fiche.montant_attendu) - nombreOuZero(fiche.montant_verse));
}

const AUJOURDHUI: RegleAuto = { genre: 'aujourdhui' };
const code = (prefixe: string): RegleAuto => ({ genre: 'code', prefixe });

/** A field's flags (each false when left out) and its optional parts. */
interface OptionsChamp extends Partial<Pick<DescripteurChamp, 'options' | 'finaux' | 'auto' | 'calcule'>> {
  obligatoire?: boolean;
  court?: boolean;
}

function champ(cle: string, libelle: string, type: TypeChamp, options: OptionsChamp = {}): DescripteurChamp {
  const { obligatoire = false, court = false, ...reste } = options;
  return { cle, libelle, type, obligatoire, court, ...reste };
}

/** Sample values listed in the order of `cles`. */
function exemples(cles: readonly string[], lignes: readonly (readonly unknown[])[]): ValeursFiche[] {
  return lignes.map((ligne) => Object.fromEntries(cles.map((cle, i) => [cle, ligne[i]])));
}

const somme = (libelle: string, cle: string): Indicateur => ({ libelle, estMontant: true, regle: { forme: 'somme', cle } });
const compte = (libelle: string, statut?: string): Indicateur => ({
  libelle,
  estMontant: false,
  regle: statut === undefined ? { forme: 'compte' } : { forme: 'compte', statut },
});
const documentA4 = (id: string, nom: string): DocumentModule => ({ id, nom, format: 'A4', signable: true });

const MODULE1: DescripteurModule = {
  id: 'module1',
  nom: 'Gouvernance, Zones & Attestations',
  nomCourt: 'Délégation',
  icone: 'dossier',
  table: 'gouvernance_actes_quartier',
  objetCentral: 'Acte ou fiche de zone',
  champs: [
    champ('num_registre', 'N° registre / acte', 'texte', { obligatoire: true, court: true }),
    champ('date_acte', "Date d'enregistrement", 'date', { obligatoire: true, court: true, auto: AUJOURDHUI }),
    champ('nom_administre', 'Habitant ou Chef de zone', 'texte', { obligatoire: true }),
    champ('nature_acte', 'Nature administrative', 'select', {
      obligatoire: true,
      court: true,
      options: [
        'Attestation de résidence',
        'Certificat de voisinage',
        'Recensement Chef de zone',
        'Convocation conciliation',
        'Procès-verbal de réunion',
      ],
    }),
    champ('zone_bloc', 'Zone / Bloc rattaché', 'texte', { obligatoire: true, court: true }),
    champ('telephone_usager', 'Téléphone contact', 'texte', { obligatoire: true, court: true }),
    champ('nb_personnes', 'Foyer / Effectif', 'entier', { obligatoire: true, court: true }),
    champ('timbre_frais', 'Frais chancellerie', 'montant', { obligatoire: true, court: true }),
    champ('statut', 'Statut', 'statut', {
      obligatoire: true,
      court: true,
      options: ['Signé & Délivré', 'Transmis Mairie', 'En vérification zone', 'Archivé'],
      finaux: ['Signé & Délivré', 'Archivé'],
    }),
    champ('observations', "Pièce d'identité & visa zone", 'textarea'),
  ],
  colonnes: ['num_registre', 'date_acte', 'nom_administre', 'nature_acte', 'zone_bloc', 'timbre_frais'],
  triDefaut: { colonne: 'date_acte', sens: 'desc' },
  indicateurs: [
    somme('Total frais chancellerie', 'timbre_frais'),
    compte('Délégation (Signé & Délivré)', 'Signé & Délivré'),
    compte('Total délégation'),
  ],
  documents: [
    documentA4(
      'attestation-residence-acte-delegue-quartier-a4',
      'Attestation officielle de résidence et fiche administrative du Délégué A4',
    ),
  ],
  exemples: exemples(
    [
      'num_registre',
      'date_acte',
      'nom_administre',
      'nature_acte',
      'zone_bloc',
      'telephone_usager',
      'nb_personnes',
      'timbre_frais',
      'statut',
      'observations',
    ],
    [
      [
        'ACT-CVR-2026-41',
        '28/11/2026',
        'Jean-Paul Mabiala (Parcelle Z2-19)',
        'Attestation de résidence',
        'Zone 2 · Secteur École',
        '+242 06 512 34 78',
        5,
        1000,
        'Signé & Délivré',
        'Délivrée après visa du chef de Zone 2 pour dossier de branchement électrique.',
      ],
      [
        'ACT-CVR-2026-42',
        '29/11/2026',
        'Odile Nkounkou · Cheffe de Zone 4',
        'Recensement Chef de zone',
        'Zone 4 · Bordure Rivière',
        '+242 05 548 21 90',
        145,
        0,
        'Transmis Mairie',
        'Mise à jour annuelle des 145 ménages résidents transmise au secrétariat de Mairie.',
      ],
      [
        'ACT-CVR-2026-43',
        '30/11/2026',
        'Assemblée mensuelle des 6 Chefs de Zone',
        'Procès-verbal de réunion',
        'Bureau du Comité Central',
        '+242 06 690 11 45',
        18,
        0,
        'Archivé',
        'Ordre du jour : priorités voirie 2027, salubrité du marché et éclairage public.',
      ],
    ],
  ),
};

const MODULE2: DescripteurModule = {
  id: 'module2',
  nom: 'Doléances Citoyennes & Liaison Mairie',
  nomCourt: 'Doléances',
  icone: 'journal',
  table: 'doleances_liaison_mairie',
  objetCentral: 'Doléance citoyenne',
  champs: [
    champ('num_doleance', 'N° doléance', 'texte', { obligatoire: true, court: true }),
    champ('date_depot', 'Date de saisine', 'date', { obligatoire: true, court: true, auto: AUJOURDHUI }),
    champ('objet_requete', 'Objet de la doléance', 'texte', { obligatoire: true }),
    champ('service_destinataire', 'Service saisi', 'select', {
      obligatoire: true,
      court: true,
      options: [
        'Mairie · Services Techniques',
        'Voirie & Assainissement',
        'Concessionnaire Eau potable',
        'Concessionnaire Électricité',
        'Urbanisme & Domaine public',
        'Police / Sécurité publique',
      ],
    }),
    champ('declarant_zone', 'Déclarant & Zone', 'texte', { obligatoire: true, court: true }),
    champ('familles_impactees', 'Ménages touchés', 'entier', { obligatoire: true, court: true }),
    champ('cout_estime', 'Devis indicatif', 'montant', { obligatoire: true, court: true }),
    champ('statut', 'Statut', 'statut', {
      obligatoire: true,
      court: true,
      options: ['Traitée par la Mairie', 'Courrier déposé Mairie', 'Visite technique prévue', 'Urgence signalée'],
      finaux: ['Traitée par la Mairie'],
    }),
    champ('observations', 'N° courrier Mairie & suivi', 'textarea'),
  ],
  colonnes: ['num_doleance', 'date_depot', 'objet_requete', 'service_destinataire', 'familles_impactees', 'statut'],
  triDefaut: { colonne: 'date_depot', sens: 'desc' },
  indicateurs: [
    somme('Total devis indicatif', 'cout_estime'),
    compte('Doléances (Traitée par la Mairie)', 'Traitée par la Mairie'),
    compte('Total doléances'),
  ],
  documents: [
    documentA4('bordereau-doleance-saisine-mairie-a4', 'Fiche officielle de doléance citoyenne et bordereau de transmission Mairie A4'),
  ],
  exemples: exemples(
    [
      'num_doleance',
      'date_depot',
      'objet_requete',
      'service_destinataire',
      'declarant_zone',
      'familles_impactees',
      'cout_estime',
      'statut',
      'observations',
    ],
    [
      [
        'DOL-CVR-01',
        '20/11/2026',
        'Début de ravinement menaçant la ruelle principale après les pluies',
        'Voirie & Assainissement',
        'Collectif riverains Zone 4',
        38,
        1800000,
        'Visite technique prévue',
        'Courrier N° 114/CVR déposé au cabinet du Maire · Descente des ingénieurs jeudi à 10h.',
      ],
      [
        'DOL-CVR-02',
        '24/11/2026',
        "Baisse de pression et fuite sur la conduite d'eau du carrefour",
        'Concessionnaire Eau potable',
        'Zone 1 · Avenue du Stade',
        65,
        150000,
        'Traitée par la Mairie',
        'Équipe technique intervenue le 27/11 · Fuite colmatée et desserte rétablie.',
      ],
      [
        'DOL-CVR-03',
        '29/11/2026',
        "Remplacement de 5 câbles d'éclairage public arrachés par le vent",
        'Concessionnaire Électricité',
        'Zone 3 · Axe Marché',
        90,
        320000,
        'Urgence signalée',
        "Périmètre balisé par le comité en attendant la nacelle d'intervention.",
      ],
    ],
  ),
};

const MODULE3: DescripteurModule = {
  id: 'module3',
  nom: "Projets d'Infrastructure & Chantiers",
  nomCourt: 'Ouvrages',
  icone: 'camion',
  table: 'projets_infrastructures_quartier',
  objetCentral: "Projet d'infrastructure",
  champs: [
    champ('code_chantier', 'Code ouvrage', 'texte', { obligatoire: true, court: true, auto: code('PRO-') }),
    champ('date_lancement', 'Date lancement', 'date', { obligatoire: true, court: true, auto: AUJOURDHUI }),
    champ('intitule_ouvrage', "Ouvrage d'infrastructure", 'texte', { obligatoire: true }),
    champ('type_equipement', "Type d'aménagement", 'select', {
      obligatoire: true,
      court: true,
      options: [
        'Passerelle piétonne / Dalot',
        'Borne-fontaine & Forage',
        'Caniveau & Drainage pluvial',
        'Pavage & Reprofilage rue',
        'Éclairage solaire public',
        'Abri communautaire / Marché',
      ],
    }),
    champ('entreprise_maitre', 'Exécutant / Partenaire', 'texte', { obligatoire: true, court: true }),
    champ('taux_avancement', 'Avancement (%)', 'entier', { obligatoire: true, court: true }),
    champ('budget_ouvrage', 'Coût global ouvrage', 'montant', { obligatoire: true, court: true }),
    champ('statut', 'Statut', 'statut', {
      obligatoire: true,
      court: true,
      options: ['En travaux', 'Réceptionné & En service', 'Étude validée', 'En attente ciment/matériaux'],
      finaux: ['Réceptionné & En service'],
    }),
    champ('observations', 'Suivi travaux & apport local', 'textarea'),
  ],
  colonnes: ['code_chantier', 'intitule_ouvrage', 'type_equipement', 'taux_avancement', 'budget_ouvrage', 'statut'],
  triDefaut: { colonne: 'date_lancement', sens: 'desc' },
  indicateurs: [
    somme('Total coût global ouvrage', 'budget_ouvrage'),
    compte('Ouvrages (En travaux)', 'En travaux'),
    compte('Total ouvrages'),
  ],
  documents: [
    documentA4(
      'pv-suivi-chantier-infrastructure-quartier-a4',
      "Procès-verbal de suivi et réception d'ouvrage d'infrastructure du quartier A4",
    ),
  ],
  exemples: exemples(
    [
      'code_chantier',
      'date_lancement',
      'intitule_ouvrage',
      'type_equipement',
      'entreprise_maitre',
      'taux_avancement',
      'budget_ouvrage',
      'statut',
      'observations',
    ],
    [
      [
        'INF-CVR-01',
        '15/10/2026',
        "Construction d'un dalot bétonné de franchissement entre Zones 2 et 4",
        'Passerelle piétonne / Dalot',
        'Mairie + Tâcherons locaux',
        85,
        2400000,
        'En travaux',
        'Tablier coulé en béton armé · Garde-corps métalliques en cours de pose cette semaine.',
      ],
      [
        'INF-CVR-02',
        '02/09/2026',
        'Forage solaire communautaire à 4 robinets avec clôture grillagée',
        'Borne-fontaine & Forage',
        'Programme Municipal Eau',
        100,
        4800000,
        'Réceptionné & En service',
        "Inauguré et confié au comité de gestion du point d'eau de la Zone 3.",
      ],
      [
        'INF-CVR-03',
        '05/12/2026',
        "Curage et maçonnerie de 180 m de caniveaux le long de l'école",
        'Caniveau & Drainage pluvial',
        'Brigade Haute Intensité Mairie',
        20,
        1650000,
        'Étude validée',
        'Implantation topographique validée en présence du Délégué de quartier.',
      ],
    ],
  ),
};

const MODULE4: DescripteurModule = {
  id: 'module4',
  nom: 'Hygiène Publique, Eau & Salubrité',
  nomCourt: 'Hygiène',
  icone: 'alerte',
  table: 'inspections_hygiene_quartier',
  objetCentral: "Contrôle d'hygiène",
  champs: [
    champ('code_controle', 'N° contrôle hygiène', 'texte', { obligatoire: true, court: true, auto: code('INS-') }),
    champ('date_visite', "Date d'inspection", 'date', { obligatoire: true, court: true, auto: AUJOURDHUI }),
    champ('site_inspecte', 'Site ou rue inspectée', 'texte', { obligatoire: true }),
    champ('domaine_hygiene', 'Volet sanitaire', 'select', {
      obligatoire: true,
      court: true,
      options: [
        'Pré-collecte des ordures',
        'Parcelles en friche / Herbes',
        'Eaux usées & Puisards',
        'Hygiène étals du petit marché',
        'Désinfection & Anti-moustiques',
      ],
    }),
    champ('agent_brigade', 'Responsable hygiène', 'texte', { obligatoire: true, court: true }),
    champ('parcelles_visitees', 'Points contrôlés', 'entier', { obligatoire: true, court: true }),
    champ('frais_intervention', 'Coût assainissement', 'montant', { obligatoire: true, court: true }),
    champ('statut', 'Statut', 'statut', {
      obligatoire: true,
      court: true,
      options: ['Conforme & Assaini', 'Mise en demeure remise', 'Enlèvement programmé', 'Suivi sanitaire actif'],
      finaux: ['Conforme & Assaini'],
    }),
    champ('observations', 'Constats brigade & délais', 'textarea'),
  ],
  colonnes: ['code_controle', 'date_visite', 'site_inspecte', 'domaine_hygiene', 'parcelles_visitees', 'frais_intervention'],
  triDefaut: { colonne: 'date_visite', sens: 'desc' },
  indicateurs: [
    somme('Total coût assainissement', 'frais_intervention'),
    compte('Hygiène (Conforme & Assaini)', 'Conforme & Assaini'),
    compte('Total hygiène'),
  ],
  documents: [
    documentA4('rapport-hygiene-salubrite-quartier-a4', "Rapport officiel d'inspection d'hygiène publique et salubrité du quartier A4"),
  ],
  exemples: exemples(
    [
      'code_controle',
      'date_visite',
      'site_inspecte',
      'domaine_hygiene',
      'agent_brigade',
      'parcelles_visitees',
      'frais_intervention',
      'statut',
      'observations',
    ],
    [
      [
        'HYG-CVR-01',
        '26/11/2026',
        'Allées centrales du Petit Marché de Zone 3',
        'Hygiène étals du petit marché',
        'Commission Hygiène + Mairie',
        45,
        30000,
        'Conforme & Assaini',
        'Balayage quotidien instauré à 18h00 et bacs couverts installés à la sortie Est.',
      ],
      [
        'HYG-CVR-02',
        '28/11/2026',
        '3 terrains non bâtis envahis de hautes herbes en Zone 2',
        'Parcelles en friche / Herbes',
        'Serge Moukoko (Hygiène)',
        3,
        0,
        'Mise en demeure remise',
        'Avis amiable de débroussaillage sous 7 jours notifié aux propriétaires identifiés.',
      ],
      [
        'HYG-CVR-03',
        '30/11/2026',
        'Circuit hebdomadaire des charrettes de pré-collecte ménagère',
        'Pré-collecte des ordures',
        'GIE Propreté Quartier',
        180,
        65000,
        'Suivi sanitaire actif',
        'Rotation mardi et samedi respectée vers le point de transit municipal.',
      ],
    ],
  ),
};

const MODULE5: DescripteurModule = {
  id: 'module5',
  nom: 'Budget Participatif & Caisse Comité',
  nomCourt: 'Finances',
  icone: 'banque',
  table: 'budget_participatif_civora',
  objetCentral: 'Écriture budgétaire',
  champs: [
    champ('code_piece', 'N° pièce comptable', 'texte', { obligatoire: true, court: true, auto: code('CAI-') }),
    champ('date_operation', 'Date opération', 'date', { obligatoire: true, court: true, auto: AUJOURDHUI }),
    champ('source_beneficiaire', 'Mairie, Zone ou Tiers', 'texte', { obligatoire: true }),
    champ('ligne_budget', 'Ligne budgétaire', 'select', {
      obligatoire: true,
      court: true,
      options: [
        'Dotation Mairie / Budget local',
        'Quote-part habitants ouvrage',
        'Recettes actes chancellerie',
        'Travaux voirie & Hygiène',
        'Fonctionnement bureau Comité',
      ],
    }),
    champ('mode_paiement', 'Mode de règlement', 'select', {
      obligatoire: true,
      court: true,
      options: ['Mandat / Virement Mairie', 'Espèces quittancées', 'Mobile Money Comité'],
    }),
    champ('montant_attendu', 'Montant prévu', 'montant', { obligatoire: true, court: true }),
    champ('montant_verse', 'Somme reçue / payée', 'montant', { obligatoire: true, court: true }),
    champ('reste_a_payer', 'Reste à mobiliser', 'calcule', { court: true, calcule: calculerResteAPayer }),
    champ('statut', 'Statut', 'statut', {
      obligatoire: true,
      court: true,
      options: ['Exécuté & Justifié', 'Partiellement mobilisé', 'Engagé en conseil', 'Clôturé'],
      finaux: ['Exécuté & Justifié', 'Clôturé'],
    }),
    champ('observations', 'Délibération & justificatifs', 'textarea'),
  ],
  colonnes: ['code_piece', 'date_operation', 'source_beneficiaire', 'montant_attendu', 'montant_verse', 'reste_a_payer'],
  triDefaut: { colonne: 'date_operation', sens: 'desc' },
  indicateurs: [
    somme('Total encaissé', 'montant_verse'),
    somme('Reste à recouvrer', 'reste_a_payer'),
    compte('Finances (Exécuté & Justifié)', 'Exécuté & Justifié'),
    compte('Total finances'),
  ],
  documents: [
    documentA4('etat-budget-participatif-civora-a4', "État d'exécution du budget participatif et caisse du comité de quartier A4"),
  ],
  exemples: exemples(
    [
      'code_piece',
      'date_operation',
      'source_beneficiaire',
      'ligne_budget',
      'mode_paiement',
      'montant_attendu',
      'montant_verse',
      'statut',
      'observations',
    ],
    [
      [
        'BUD-CVR-01',
        '18/10/2026',
        "Mairie d'Arrondissement — Fonds d'Appui Quartiers",
        'Dotation Mairie / Budget local',
        'Mandat / Virement Mairie',
        2000000,
        2000000,
        'Exécuté & Justifié',
        'Subvention affectée aux matériaux ciment et fer à béton du dalot Zone 2-4.',
      ],
      [
        'BUD-CVR-02',
        '10/11/2026',
        "Contribution citoyenne des 6 Zones (Main-d'œuvre dalot)",
        'Quote-part habitants ouvrage',
        'Mobile Money Comité',
        400000,
        340000,
        'Partiellement mobilisé',
        "10 % d'apport local réunis à 85 % · Affichage public au tableau du siège.",
      ],
      [
        'BUD-CVR-03',
        '30/11/2026',
        'Fournisseur Quincaillerie & Maçons du dalot',
        'Travaux voirie & Hygiène',
        'Espèces quittancées',
        1950000,
        1950000,
        'Exécuté & Justifié',
        'Factures acquittées visées par le Délégué, le Trésorier et le Contrôleur citoyen.',
      ],
    ],
  ),
};

/** The five modules, in the order of every menu, bar and report. */
export const CATALOGUE: readonly DescripteurModule[] = [MODULE1, MODULE2, MODULE3, MODULE4, MODULE5];

export function moduleParId(id: string): DescripteurModule | undefined {
  return CATALOGUE.find((m) => m.id === id);
}

export function moduleParTable(table: string): DescripteurModule | undefined {
  return CATALOGUE.find((m) => m.table === table);
}

export function champParCle(module: DescripteurModule, cle: string): DescripteurChamp | undefined {
  return module.champs.find((c) => c.cle === cle);
}

/** The module's status field: its first field of type `statut`. */
export function champStatut(module: DescripteurModule): DescripteurChamp | undefined {
  return module.champs.find((c) => c.type === 'statut');
}

/**
 * The status a new record starts on: the first option that is not final, so that nothing counts
 * as done before anyone acted; none when all are final (the field is then chosen by hand).
 */
export function statutInitial(champ: DescripteurChamp): string {
  return (champ.options ?? []).find((o) => !(champ.finaux ?? []).includes(o)) ?? '';
}

/** The values a new record starts with; `nouveauCode` gives the automatic code (one unique in the module, see CodesAutomatiques). */
export function valeursParDefaut(
  module: DescripteurModule,
  maintenant: Date = new Date(),
  nouveauCode: (prefixe: string, maintenant: Date) => string = genererCode,
): ValeursFiche {
  const valeurs: ValeursFiche = {};
  for (const c of module.champs) {
    if (c.auto?.genre === 'code') valeurs[c.cle] = nouveauCode(c.auto.prefixe, maintenant);
    else if (c.auto?.genre === 'aujourdhui' || c.type === 'date') valeurs[c.cle] = aujourdhui(maintenant);
    else if (c.type === 'statut') valeurs[c.cle] = statutInitial(c);
    else if (c.type === 'select' && c.options && c.options.length > 0) valeurs[c.cle] = c.options[0];
    else valeurs[c.cle] = '';
  }
  return appliquerCalculs(module, valeurs);
}

/** A copy of the record with every computed field recomputed. */
export function appliquerCalculs<T extends ValeursFiche>(module: DescripteurModule, fiche: T): T {
  const resultat: ValeursFiche = { ...fiche };
  for (const c of module.champs) {
    if (c.type === 'calcule' && c.calcule) resultat[c.cle] = c.calcule(resultat);
  }
  return resultat as T;
}
