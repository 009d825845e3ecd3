// Which fields may share a phone row, and how they are paired.
import type { ChampDecrit } from './typesChamp';

const LARGEUR_MAX_DEMI_EM = 9.6;
const OPTION_MAX = 24;

const SELECT_PLEINE_LIGNE = ['pays', 'devise', 'modalite', 'mode_calcul', 'type_contrat', 'type_dossier', 'nature_piece'];
const TEXTE_LONG = [
  'nom_complet',
  'conducteur_nom',
  'client_nom',
  'patient_nom',
  'beneficiaire',
  'prestataire',
  'fournisseur',
  'adresse',
  'designation',
  'intitule',
  'objet',
  'motif',
  'marque_modele',
  'conditions',
  'observations',
  'commentaire',
  'description',
  'historique',
  'circonstances',
];
const DEBUTS_COURTS = [
  'code',
  'ref',
  'reference',
  'numero',
  'num',
  'matricule',
  'immatriculation',
  'plaque',
  'permis',
  'chassis',
  'telephone',
  'tel',
  'whatsapp',
  'heure',
  'creneau',
  'ville',
  'commune',
  'quartier',
  'lieu',
  'salle',
  'lot',
  'categorie',
  'serie',
  'session',
  'genre',
  'sexe',
  'civilite',
  'pin',
];
const CONTIENT_COURT = ['telephone', 'tel', 'whatsapp', 'immatriculation', 'permis', 'heure', 'code', 'numero', 'matricule'];
const TYPES_DEMI = new Set(['date', 'montant', 'entier', 'calcule', 'statut']);

export function optionLaPlusLongue(champ: Pick<ChampDecrit, 'options'>): number {
  return (champ.options ?? []).reduce((m, o) => Math.max(m, [...o].length), 0);
}

function texteCompact(champ: ChampDecrit): boolean {
  const cle = champ.cle.toLowerCase();
  if (TEXTE_LONG.some((m) => cle.includes(m))) return false;
  return (
    champ.auto !== undefined ||
    DEBUTS_COURTS.some((d) => cle.startsWith(d)) ||
    CONTIENT_COURT.some((m) => cle.includes(m)) ||
    Boolean(champ.court)
  );
}

export function compatibleDemiColonne(champ: ChampDecrit, largeurEm: number): boolean {
  if (largeurEm > LARGEUR_MAX_DEMI_EM || champ.type === 'textarea') return false;
  if (TYPES_DEMI.has(champ.type)) return true;
  const cle = champ.cle.toLowerCase();
  if (champ.type === 'select') {
    return optionLaPlusLongue(champ) <= OPTION_MAX && !SELECT_PLEINE_LIGNE.some((m) => cle.includes(m));
  }
  return champ.type === 'texte' && texteCompact(champ);
}

export type ColonneTelephone = 'half' | 'full';

/** Pairs neighbouring half-capable fields; every other field takes a whole phone row. */
export function colonnesTelephone(demiPossible: readonly boolean[]): ColonneTelephone[] {
  const resultat: ColonneTelephone[] = demiPossible.map(() => 'full');
  let enAttente = -1;
  demiPossible.forEach((demi, i) => {
    if (demi) {
      if (enAttente < 0) enAttente = i;
      else {
        resultat[enAttente] = 'half';
        resultat[i] = 'half';
        enAttente = -1;
      }
    } else enAttente = -1;
  });
  return resultat;
}
