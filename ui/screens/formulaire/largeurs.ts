// Wide-screen layout of a form: a width profile per field, rows of at most four
// fields, and each field's whole percentage of its row.
import type { ChampDecrit } from './typesChamp';
import { optionLaPlusLongue } from './demiColonne';

export type ProfilLargeur = 'pleine_largeur' | 'etendu' | 'genereux' | 'modere' | 'compact';

export const POIDS_PROFIL: Readonly<Record<ProfilLargeur, number>> = {
  pleine_largeur: 100,
  etendu: 40,
  genereux: 30,
  modere: 20,
  compact: 10,
};

const PLEINE_LARGEUR =
  /observations?|commentaires?|remarques?|notes?_?long|description_?long|protocole|programme_?detail|consignes|bibliographie/;
const COMPTAGE =
  /^(?:age|coefficient|coef|credits?(?:_ects|_valides)?|seuil(?:_alerte|_mini)?|qte|quantite(?:_stock)?|effectif(?:_presents)?|nouveaux_visiteurs|taille_foyer|duree(?:_jours|_minutes)?|heures(?:_prevues)?|temps_compose|note(?:_obtenue|_visee)?|taux|pourcent(?:age)?|rang|etage|places|chambres|pax|score|code_postal|cp|(?:nb|nombre)_[a-z0-9_]+)$/;
const LIBELLE_AGE = /(?:^|[^\p{L}])[aâ]ge(?:$|[^\p{L}])/iu;
const ENTIER_GRANDEUR = [
  'kilometr',
  'compteur',
  'annee',
  'surface',
  'superficie',
  'montant',
  'prix',
  'cout',
  'valeur',
  'budget',
  'solde',
  'reste',
  'verse',
  'attendu',
  'salaire',
  'loyer',
  'taxe',
];
const CODE_EN_TETE = /^(?:code|ref|reference|numero|num|matricule)(?:_|$)/;
const LIEUX_ET_ORGANISMES = [
  'adresse',
  'rue',
  'avenue',
  'boulevard',
  'voie',
  'lieu',
  'emplacement',
  'etablissement',
  'universite',
  'centre',
  'organisme',
  'prestataire',
  'fournisseur',
  'grossiste',
  'bailleur',
  'compagnie',
  'hotel',
  'destination',
  'consulat',
  'departement',
  'ministere',
  'classe_therapeutique',
  'categorie',
  'rubrique',
  'poste',
  'volet',
  'bloc',
  'service',
  'guichet',
  'chapitre',
  'procedure',
  'itineraire',
  'trajet',
  'bien',
  'logement',
  'immeuble',
  'fonction',
  'signataire_fonction',
  'mutuelle',
  'entite',
];
const NOMS_ET_TITRES = [
  'nom_complet',
  'nom_prenom',
  'client_nom',
  'patient_nom',
  'conducteur_nom',
  'nom_patient',
  'nom_client',
  'nom_fidele',
  'nom_organisme',
  'nom_structure',
  'signataire_nom',
  'chauffeur',
  'beneficiaire',
  'employe',
  'salarie',
  'fidele',
  'responsable',
  'prescripteur',
  'enseignant',
  'designation',
  'intitule',
  'libelle',
  'motif',
  'sujet',
  'theme',
  'objet',
  'formation',
  'matiere',
  'medicament',
  'article',
  'prestation',
  'evenement',
  'email',
  'courriel',
];
const MOTS_MODERES = [
  'ville',
  'commune',
  'localite',
  'quartier',
  'cellule',
  'pays',
  'zone',
  'telephone',
  'tel',
  'whatsapp',
  'date',
  'statut',
  'etat',
  'mode_',
  'sens',
  'type_',
  'session',
  'serie',
  'niveau',
  'salle',
  'amphi',
  'rayon',
  'creneau',
  'plaque',
  'immatriculation',
  'lot',
  'code',
  'ref',
  'reference',
  'numero',
  'num',
  'matricule',
  'civilite',
  'sexe',
  'genre',
  'pin',
  'identifiant',
  'kilometr',
  'surface',
  'superficie',
];
const LIBELLE_MODERE = /(?:^|[^\p{L}])(?:ville|commune|localité|téléphone)(?:$|[^\p{L}])/iu;

const contientUn = (texte: string, mots: readonly string[]): boolean => mots.some((m) => texte.includes(m));

export function profilLargeur(champ: ChampDecrit): ProfilLargeur {
  const cle = champ.cle.toLowerCase();
  const libelle = champ.libelle.toLowerCase();
  if (champ.type === 'textarea' || PLEINE_LARGEUR.test(cle)) return 'pleine_largeur';
  if (COMPTAGE.test(cle) || LIBELLE_AGE.test(libelle)) return 'compact';
  if (champ.type === 'entier' && !contientUn(cle, ENTIER_GRANDEUR)) return 'compact';
  if (['date', 'montant', 'calcule', 'statut'].includes(champ.type)) return 'modere';
  if (CODE_EN_TETE.test(cle)) return 'modere';
  if (champ.type === 'select') {
    return optionLaPlusLongue(champ) > 24 || contientUn(cle, LIEUX_ET_ORGANISMES) ? 'genereux' : 'modere';
  }
  if (contientUn(cle, NOMS_ET_TITRES) || libelle.includes('nom complet')) return 'etendu';
  if (contientUn(cle, LIEUX_ET_ORGANISMES) || libelle.includes('adresse')) return 'genereux';
  if (contientUn(cle, MOTS_MODERES) || LIBELLE_MODERE.test(libelle)) return 'modere';
  return champ.court ? 'modere' : 'genereux';
}

const MAX_PAR_RANGEE = 4;

/** Groups field weights into rows; returns each row as indices into `poids`. */
export function rangerEnRangees(poids: readonly number[]): number[][] {
  const rangees: number[][] = [];
  let courante: number[] = [];
  const total = (r: number[]): number => r.reduce((s, i) => s + poids[i], 0);
  poids.forEach((p, i) => {
    if (p >= 100) {
      if (courante.length) rangees.push(courante);
      rangees.push([i]);
      courante = [];
      return;
    }
    if (courante.length && (total(courante) + p > 100 || courante.length >= MAX_PAR_RANGEE)) {
      rangees.push(courante);
      courante = [];
    }
    courante.push(i);
  });
  if (courante.length) rangees.push(courante);

  // A lone small field after a full row would look stranded: it joins that row when it
  // fits, otherwise it takes that row's last field as a neighbour.
  for (let r = 1; r < rangees.length; r++) {
    const seule = rangees[r];
    const precedente = rangees[r - 1];
    if (seule.length !== 1 || poids[seule[0]] > 30 || poids[precedente[0]] >= 100) continue;
    if (precedente.length < MAX_PAR_RANGEE && total(precedente) + poids[seule[0]] <= 115) {
      precedente.push(seule[0]);
      rangees.splice(r, 1);
      r--;
    } else if (precedente.length >= 2) {
      seule.unshift(precedente.pop() as number);
    }
  }
  return rangees;
}

const MIN_POURCENT = 10;

/** Whole percentages of one row, summing to 100 where the rounding allows. */
export function pourcentagesRangee(poids: readonly number[]): number[] {
  if (poids.length === 1) return [100];
  const total = poids.reduce((s, p) => s + p, 0);
  if (total === 100) return [...poids];
  const parts = poids.map((p) => (p * 100) / total);
  const valeurs = parts.map((x) => Math.max(MIN_POURCENT, Math.floor(x)));
  let somme = valeurs.reduce((s, v) => s + v, 0);
  if (somme < 100) {
    const ordre = poids
      .map((_, i) => i)
      .sort((a, b) => {
        const fa = parts[a] - Math.floor(parts[a]);
        const fb = parts[b] - Math.floor(parts[b]);
        return fb - fa || poids[b] - poids[a] || a - b;
      });
    for (let k = 0; somme < 100; k++, somme++) valeurs[ordre[k % ordre.length]]++;
  } else if (somme > 100) {
    for (let tour = 0; tour < 4 && somme > 100; tour++) {
      const ordre = valeurs.map((_, i) => i).sort((a, b) => valeurs[b] - valeurs[a] || a - b);
      for (const i of ordre) {
        if (somme <= 100) break;
        if (valeurs[i] > MIN_POURCENT) {
          valeurs[i]--;
          somme--;
        }
      }
    }
  }
  return valeurs;
}

export interface PlaceLarge {
  cle: string;
  profil: ProfilLargeur;
  poids: number;
  rangee: number;
  pourcentage: number;
}

/** Wide-screen place of every field, in catalogue order. */
export function dispositionLarge(champs: readonly ChampDecrit[]): PlaceLarge[] {
  const profils = champs.map(profilLargeur);
  const poids = profils.map((p) => POIDS_PROFIL[p]);
  const places: PlaceLarge[] = champs.map((c, i) => ({
    cle: c.cle,
    profil: profils[i],
    poids: poids[i],
    rangee: 0,
    pourcentage: 100,
  }));
  rangerEnRangees(poids).forEach((rangee, r) => {
    const pourcents = pourcentagesRangee(rangee.map((i) => poids[i]));
    rangee.forEach((i, k) => {
      places[i].rangee = r;
      places[i].pourcentage = pourcents[k];
    });
  });
  return places;
}
