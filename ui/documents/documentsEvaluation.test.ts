import { describe, expect, it } from 'vitest';
import { moduleParId, type DescripteurModule } from '../core/catalogue';
import { structureParDefaut } from '../core/structure';
import { composerCorrige, composerSujet, nomFichierEvaluation } from './documentsEvaluation';

const m3 = moduleParId('module3') as DescripteurModule;
const maintenant = new Date(2026, 10, 20, 9, 30);
const structure = { ...structureParDefaut(), nomOrganisme: 'Comité de quartier Moungali' };
const ctx = { apprenant: 'Awa Mabiala', structure, maintenant };

describe('evaluation subject and correction', () => {
  it('the subject: instructions, then each question with empty boxes, unsigned', () => {
    const d = composerSujet(m3, 'portrait', ctx);
    expect(d).toMatchObject({
      titre: `Sujet d'évaluation officielle — ${m3.nom}`,
      sousTitre: 'MAVELO Civora Pro · Formation hors ligne certifiante',
      reference: 'SUJ-CVR-MODULE3',
      dateDocument: '20/11/2026',
      typeDocument: 'fiche',
      entetes: [],
      signable: false,
    });
    const [consignes, q1] = d.sections ?? [];
    expect(consignes).toMatchObject({ titre: "Consignes de l'évaluation (/20)", encadre: 'simple' });
    expect(consignes.paragraphes).toEqual([
      `Apprenant : Awa Mabiala · Module : ${m3.nom} (${m3.objetCentral}).`,
      'Cochez une seule réponse par question (5 questions × 4 points = 20 points, seuil de réussite : 14/20).',
    ]);
    expect(q1).toEqual({
      titre: `Question 1/5 — Quel objet métier principal gère le module « ${m3.nom} » ?`,
      paragraphes: [],
      points: [`[ ] ${m3.objetCentral}`, '[ ] Un compte cloud distant', "[ ] Un réglage d'imprimante système"],
      insecable: true,
    });
    expect(d.sections).toHaveLength(6);
  });

  it('the correction: the stored mark (14 when none), the right answer ticked and explained', () => {
    const d = composerCorrige(m3, 'landscape', { ...ctx, note: 16 });
    expect(d).toMatchObject({
      titre: `Corrigé officiel d'évaluation — ${m3.nom}`,
      reference: 'CORR-CVR-MODULE3',
      orientation: 'landscape',
    });
    expect(d.sections?.[0].paragraphes[1]).toBe('Note validée : 16/20 (seuil officiel : 14/20 — 4 points par bonne réponse).');
    expect(composerCorrige(m3, 'portrait', ctx).sections?.[0].paragraphes[1]).toMatch(/^Note validée : 14\/20 /);
    const q2 = d.sections?.[2];
    expect(q2).toMatchObject({
      encadre: 'juridique',
      paragraphes: ['Bonne réponse : Code ouvrage', expect.stringMatching(/^Explication : Le champ « Code ouvrage »/)],
    });
    expect(q2?.points).toEqual(['[ ] Clé API distante', '[X] Code ouvrage', '[ ] Mot de passe serveur']);
  });

  it('names the files by nature and module', () => {
    expect(nomFichierEvaluation('sujet', 'module1')).toBe('sujet-module1-cvr.pdf');
    expect(nomFichierEvaluation('corrige', 'module3')).toBe('corrige-module3-cvr.pdf');
  });
});
