// The subject and the correction of a module's evaluation as A4 document descriptions.
import type { DescripteurModule } from '../core/catalogue';
import { aujourdhui } from '../core/dates';
import {
  ABREVIATION_PRODUIT,
  genererQuestions,
  NOTE_MAX,
  POINTS_PAR_BONNE_REPONSE,
  QUESTIONS_PAR_MODULE,
  SEUIL_REUSSITE,
  type QuestionEvaluation,
} from '../core/formation';
import { NOM_APPLICATION } from '../core/identity';
import type { Structure } from '../core/structure';
import type { DescriptionDocument, Orientation, SectionDocument } from './description';

export type NatureEvaluation = 'sujet' | 'corrige';

export interface ContexteEvaluation {
  apprenant: string;
  structure: Structure;
  /** The learner's stored mark, when there is one. */
  note?: number;
  maintenant?: Date;
}

/** "sujet-module1-cvr.pdf", "corrige-module3-cvr.pdf". */
export const nomFichierEvaluation = (nature: NatureEvaluation, moduleId: string): string =>
  `${nature}-${moduleId}-${ABREVIATION_PRODUIT.toLowerCase()}.pdf`;

const enTeteQuestion = (q: QuestionEvaluation, i: number): string => `Question ${i + 1}/${QUESTIONS_PAR_MODULE} — ${q.enonce}`;

function description(
  module: DescripteurModule,
  orientation: Orientation,
  ctx: ContexteEvaluation,
  titre: string,
  reference: string,
  sections: SectionDocument[],
): DescriptionDocument {
  return {
    titre,
    sousTitre: `${NOM_APPLICATION} · Formation hors ligne certifiante`,
    reference,
    dateDocument: aujourdhui(ctx.maintenant),
    structure: ctx.structure,
    orientation,
    typeDocument: 'fiche',
    entetes: [],
    lignes: [],
    sections,
    signable: false,
  };
}

export function composerSujet(module: DescripteurModule, orientation: Orientation, ctx: ContexteEvaluation): DescriptionDocument {
  const consignes: SectionDocument = {
    titre: `Consignes de l'évaluation (/${NOTE_MAX})`,
    encadre: 'simple',
    paragraphes: [
      `Apprenant : ${ctx.apprenant} · Module : ${module.nom} (${module.objetCentral}).`,
      `Cochez une seule réponse par question (${QUESTIONS_PAR_MODULE} questions × ${POINTS_PAR_BONNE_REPONSE} points = ${NOTE_MAX} points, seuil de réussite : ${SEUIL_REUSSITE}/${NOTE_MAX}).`,
    ],
  };
  const questions = genererQuestions(module).map((q, i): SectionDocument => ({
    titre: enTeteQuestion(q, i),
    paragraphes: [],
    points: q.options.map((o) => `[ ] ${o}`),
    insecable: true,
  }));
  return description(
    module,
    orientation,
    ctx,
    `Sujet d'évaluation officielle — ${module.nom}`,
    `SUJ-${ABREVIATION_PRODUIT}-${module.id.toUpperCase()}`,
    [consignes, ...questions],
  );
}

export function composerCorrige(module: DescripteurModule, orientation: Orientation, ctx: ContexteEvaluation): DescriptionDocument {
  const rappel: SectionDocument = {
    titre: `Rappel pédagogique & barème (/${NOTE_MAX})`,
    encadre: 'simple',
    paragraphes: [
      `Apprenant : ${ctx.apprenant} · Module évalué : ${module.nom} (${module.objetCentral}).`,
      `Note validée : ${ctx.note ?? SEUIL_REUSSITE}/${NOTE_MAX} (seuil officiel : ${SEUIL_REUSSITE}/${NOTE_MAX} — ${POINTS_PAR_BONNE_REPONSE} points par bonne réponse).`,
    ],
  };
  const questions = genererQuestions(module).map((q, i): SectionDocument => ({
    titre: enTeteQuestion(q, i),
    encadre: 'juridique',
    paragraphes: [`Bonne réponse : ${q.options[q.bonneIndex]}`, `Explication : ${q.explication}`],
    points: q.options.map((o, j) => `${j === q.bonneIndex ? '[X]' : '[ ]'} ${o}`),
    insecable: true,
  }));
  return description(
    module,
    orientation,
    ctx,
    `Corrigé officiel d'évaluation — ${module.nom}`,
    `CORR-${ABREVIATION_PRODUIT}-${module.id.toUpperCase()}`,
    [rappel, ...questions],
  );
}
