import { beforeEach, describe, expect, it } from 'vitest';
import { base } from './base';
import { baseNeuve } from './baseNeuve';
import { CATALOGUE, moduleParId, type DescripteurModule } from './catalogue';
import { apprenantDe, badgeFormation, genererQuestions, MSG_REPONSES_INCOMPLETES, type ReponsesEvaluation } from './formation';
import { corrigerEvaluation, lireResultatsApprenant } from './resultatsFormation';

const m1 = moduleParId('module1') as DescripteurModule;
const AWA = 'Awa Mabiala';

/** Answers with `bonnes` right ones (the first ones), the others wrong. */
function reponses(module: DescripteurModule, bonnes: number): ReponsesEvaluation {
  return Object.fromEntries(genererQuestions(module).map((q, i) => [q.id, i < bonnes ? q.bonneIndex : (q.bonneIndex + 1) % 3]));
}

beforeEach(async () => {
  await baseNeuve();
});

describe('the five questions of a module', () => {
  const CHAMPS = ['N° registre / acte', 'N° doléance', 'Code ouvrage', 'N° contrôle hygiène', 'N° pièce comptable'];

  it.each(CATALOGUE.map((m, i) => [m.id, m, CHAMPS[i]] as const))('%s: built from its catalogue entry', (_id, m, champ) => {
    const q = genererQuestions(m);
    expect(q.map((x) => x.id)).toEqual(['q1', 'q2', 'q3', 'q4', 'q5']);
    const juste = (i: number) => q[i].options[q[i].bonneIndex];
    expect(q[0].enonce).toBe(`Quel objet métier principal gère le module « ${m.nom} » ?`);
    expect(q[0].options[0]).toBe(m.objetCentral);
    expect(juste(0)).toBe(m.objetCentral);
    expect(q[1].options).toEqual(['Clé API distante', champ, 'Mot de passe serveur']);
    expect(juste(1)).toBe(champ);
    expect(q[1].explication).toBe(`Le champ « ${champ} » fait partie des informations métier saisies dans ce module.`);
    expect(juste(2)).toBe(m.documents[0].nom);
    expect(juste(3)).toMatch(/^Dans un espace d'entraînement isolé/);
    expect(juste(4)).toMatch(/^Imprimer une Fiche vierge/);
  });

  it('falls back on the first field, then "Référence", and on a named document', () => {
    const sansObligatoire = { ...m1, champs: m1.champs.map((c) => ({ ...c, obligatoire: false })), documents: [] };
    const q = genererQuestions(sansObligatoire);
    expect(q[1].options[1]).toBe(m1.champs[0].libelle);
    expect(q[2].options[1]).toBe(`Document ${m1.nom} A4`);
    expect(genererQuestions({ ...m1, champs: [] })[1].options[1]).toBe('Référence');
  });
});

describe('marking an evaluation', () => {
  const jour = new Date(2026, 10, 20, 10, 0, 0, 123_456);
  const plusTard = new Date(2026, 11, 2, 9, 0, 0, 987_654);

  it.each([
    {
      cas: '4 right answers pass with 16',
      essais: [4],
      note: 16,
      etat: 'reussi',
      message: `Évaluation réussie pour « ${m1.nom} » : 16/20 (4/5 bonnes réponses). Certificat et corrigé officiels débloqués !`,
      dates: ['20/11/2026', '20/11/2026'],
      badge: 'Réussi',
    },
    {
      cas: '3 right answers do not pass',
      essais: [3],
      note: 12,
      etat: 'en_cours',
      message: 'Note obtenue : 12/20 (3/5). Le seuil requis est de 14/20 — relisez le sujet ou le guide et réessayez.',
      dates: [undefined, undefined],
      badge: 'À reprendre',
    },
    {
      cas: '16 then 8 keeps 16, passed, dated at the first pass',
      essais: [4, 2],
      note: 16,
      etat: 'reussi',
      message: 'Note obtenue : 8/20 (2/5). Le seuil requis est de 14/20 — relisez le sujet ou le guide et réessayez.',
      dates: ['20/11/2026', '20/11/2026'],
      badge: 'Réussi',
    },
    {
      cas: 'a failed attempt then a pass: dated at the pass',
      essais: [1, 5],
      note: 20,
      etat: 'reussi',
      message: `Évaluation réussie pour « ${m1.nom} » : 20/20 (5/5 bonnes réponses). Certificat et corrigé officiels débloqués !`,
      dates: ['02/12/2026', '02/12/2026'],
      badge: 'Réussi',
    },
  ])('$cas', async ({ essais, note, etat, message, dates, badge }) => {
    const instants = [jour, plusTard];
    let derniere;
    for (const [i, bonnes] of essais.entries()) derniere = await corrigerEvaluation(m1, reponses(m1, bonnes), AWA, instants[i]);
    expect(derniere?.message).toBe(message);
    const stocke = (await lireResultatsApprenant(AWA)).module1;
    expect(stocke).toMatchObject({ id: `${AWA}::module1`, apprenant_id: AWA, module_id: 'module1', note, etat });
    expect([stocke.date_reussite, stocke.date_delivrance]).toEqual(dates);
    // The reference is made at the first evaluation, passed or not, and never changes.
    expect(stocke.reference).toBe('CERT-CVR-MODULE1-3456');
    expect(badgeFormation(stocke).texte).toBe(badge);
  });

  it('refuses fewer than 5 answers and stores nothing', async () => {
    const partielles = { ...reponses(m1, 5), q3: undefined };
    expect(await corrigerEvaluation(m1, partielles, AWA, jour)).toEqual({ ok: false, message: MSG_REPONSES_INCOMPLETES });
    expect(await corrigerEvaluation(m1, { ...partielles, q3: 7 }, AWA, jour)).toMatchObject({ ok: false });
    expect(await base().formation.count()).toBe(0);
    expect(badgeFormation(undefined).texte).toBe('À commencer');
  });

  it('two accounts with the same full name share their results, others do not see them', async () => {
    const a = apprenantDe({ identifiant: 'awa', nom_complet: AWA });
    const b = apprenantDe({ identifiant: 'awa2', nom_complet: ` ${AWA} ` });
    await corrigerEvaluation(m1, reponses(m1, 4), a, jour);
    expect((await lireResultatsApprenant(b)).module1?.note).toBe(16);
    expect(await lireResultatsApprenant(apprenantDe({ identifiant: 'paul', nom_complet: 'Paul Ngoma' }))).toEqual({});
  });
});
