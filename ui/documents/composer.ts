// Builders that turn module records into document descriptions: a record sheet, a list
// or selection, and the blank paper form.
import { referenceFiche } from '../core/referenceFiche';
import { valeurAffichee } from '../core/affichage';
import { champParCle, type DescripteurChamp, type DescripteurModule } from '../core/catalogue';
import { aujourdhui } from '../core/dates';
import type { ValeursFiche } from '../core/fiche';
import { libellesFormulaire } from '../core/libellesChamps';
import { estMontant, formaterMontant, lireNombre } from '../core/nombres';
import type { Structure } from '../core/structure';
import type { DescriptionDocument, Orientation, PaireFiche, TypeDocument } from './description';
import { geometrieA4, libelleOrientation } from './geometrie';
import { orientationMemorisee } from './orientations';
import { alignementCellule, ID_ENTETE, reglagesParDefaut, type ReglagesTableau } from './reglagesTableau';

/** A value longer than this makes a full-width block on a record sheet. */
export const LONGUEUR_MAX_BLOC = 48;

export interface DemandeDocument {
  module: DescripteurModule;
  /** The records, in the order shown on screen. */
  fiches: readonly ValeursFiche[];
  titre: string;
  orientation: Orientation;
  genre: TypeDocument;
  structure: Structure;
  /** The module's table layout settings (defaults when absent). */
  reglages?: ReglagesTableau;
  maintenant?: Date;
}

const idDe = (fiche: ValeursFiche): string => String(fiche.id ?? '');

function valeurChamp(champ: DescripteurChamp, fiche: ValeursFiche): unknown {
  return champ.calcule ? champ.calcule(fiche) : fiche[champ.cle];
}

function composerFiche(d: DemandeDocument): DescriptionDocument {
  const { module, structure, orientation } = d;
  const fiche = d.fiches[0] ?? {};
  const libelles = libellesFormulaire(module.champs, structure.devise);
  const pairesFiche: PaireFiche[] = module.champs.map((c) => {
    const valeur = valeurAffichee(c, valeurChamp(c, fiche), structure.devise);
    return {
      libelle: libelles.get(c.cle) || c.libelle,
      valeur,
      estMontant: estMontant(c.cle, c.type),
      pleineLargeur: c.type === 'textarea' || valeur.length > LONGUEUR_MAX_BLOC,
    };
  });
  return {
    titre: d.titre,
    sousTitre: `${module.nom} — Document officiel ${libelleOrientation(orientation)}`,
    reference: referenceFiche(module, fiche),
    dateDocument: aujourdhui(d.maintenant),
    structure,
    orientation,
    typeDocument: 'fiche',
    pairesFiche,
    entetes: [],
    lignes: [],
    signable: true,
  };
}

/** The list columns, extended in landscape with the other short fields up to the page's limit. */
export function colonnesDocument(module: DescripteurModule, orientation: Orientation): string[] {
  const max = geometrieA4(orientation).maxColonnes;
  const cles = [...module.colonnes];
  if (orientation === 'landscape') {
    for (const c of module.champs) {
      if (cles.length >= max) break;
      if (c.type === 'textarea' || cles.includes(c.cle)) continue;
      cles.push(c.cle);
    }
  }
  return cles.slice(0, max);
}

function composerListe(d: DemandeDocument): DescriptionDocument {
  const { module, structure, orientation, fiches } = d;
  const reglages = d.reglages ?? reglagesParDefaut();
  const cles = colonnesDocument(module, orientation);
  const champs = cles.map((k) => champParCle(module, k));
  const libelles = libellesFormulaire(module.champs, structure.devise);
  const typeDe = (i: number): string => champs[i]?.type ?? 'texte';

  const alignementsEntetes = cles.map((k, i) => alignementCellule(reglages, ID_ENTETE, k, typeDe(i)));
  const lignes = fiches.map((f) =>
    cles.map((k, i) => {
      const champ = champs[i];
      if (champ) return valeurAffichee(champ, valeurChamp(champ, f), structure.devise);
      const brut = f[k];
      return brut === undefined || brut === null ? '' : String(brut);
    }),
  );
  const montants = cles.map((k, i) => Boolean(champs[i]) && estMontant(k, typeDe(i)));

  let ligneTotaux: string[] | undefined;
  if (fiches.length > 0 && montants.some(Boolean)) {
    ligneTotaux = cles.map((_k, i) => {
      if (i === 0) return `TOTAL (${fiches.length})`;
      if (!montants[i]) return '';
      const somme = fiches.reduce((s, f) => {
        const n = lireNombre(valeurChamp(champs[i] as DescripteurChamp, f));
        return s + (Number.isFinite(n) ? n : 0);
      }, 0);
      return formaterMontant(somme, structure.devise);
    });
  }

  const description: DescriptionDocument = {
    titre: d.titre,
    dateDocument: aujourdhui(d.maintenant),
    structure,
    orientation,
    typeDocument: 'liste',
    entetes: cles.map((k, i) => libelles.get(k) || champs[i]?.libelle || k),
    lignes,
    alignementsEntetes,
    alignements: alignementsEntetes.map((a) => a.h),
    alignementsCellules: fiches.map((f) => cles.map((k, i) => alignementCellule(reglages, idDe(f), k, typeDe(i)))),
    densiteTableau: reglages.densiteGlobale,
    signable: true,
  };
  if (ligneTotaux) description.ligneTotaux = ligneTotaux;
  if (fiches.length === 1) description.reference = referenceFiche(module, fiches[0]);
  return description;
}

/** The blank paper form: numbered rows to fill in by hand, then to copy into the application. */
export function composerFicheVierge(
  module: DescripteurModule,
  structure: Structure,
  orientation?: Orientation,
  maintenant?: Date,
): DescriptionDocument {
  const o = orientation ?? orientationMemorisee('vierge');
  const g = geometrieA4(o);
  const champs = module.champs.filter((c) => c.type !== 'calcule').slice(0, g.maxChampsVierge);
  const lignes = Array.from({ length: g.lignesFicheVierge }, (_v, i) => [String(i + 1), ...champs.map(() => ''), '[ ]', '']);
  return {
    titre: `Fiche de saisie vierge — ${module.nom}`,
    sousTitre: "Registre papier de terrain à reporter sans doublon dans l'application",
    dateDocument: aujourdhui(maintenant),
    structure,
    orientation: o,
    typeDocument: 'vierge',
    entetes: ['Repère', ...champs.map((c) => c.libelle), 'Reporté', 'Réf. app'],
    lignes,
    densiteTableau: 'normal',
    signable: false,
  };
}

/** The module screen's builder: a record sheet, a list or selection, or a blank form. */
export function composerDocument(d: DemandeDocument): DescriptionDocument {
  if (d.genre === 'vierge') return composerFicheVierge(d.module, d.structure, d.orientation, d.maintenant);
  if (d.genre === 'fiche') return composerFiche(d);
  return composerListe(d);
}
