import { beforeEach, describe, expect, it, vi } from 'vitest';
import { base } from './base';
import { baseNeuve } from './baseNeuve';
import { moduleParId } from './catalogue';
import { calculerIndicateurs } from './indicateurs';
import { enregistrerFiche } from './enregistrements';
import { chargerExemples } from './exemples';
import type { Acteur, Fiche } from './fiche';
import { MESSAGE_NOMBRE_ENTIER, messageMontantEntier, verifierFormulaire } from './formulaire';
import {
  anticiperLecture,
  appliquerVue,
  basculerTri,
  baseIndicateurs,
  chargerListe,
  filtrerRecherche,
  ListePreparee,
  trierFiches,
  type Vue,
} from './liste';
import { enregistrerAvecConflit, enregistrerFormulaire, supprimerAvecConflit, type EnvoyerMutation } from './mutations';
import { basculerToutSelectionner, retirerDeSelection, selectionVisible, toutEstSelectionne } from './selection';

const m1 = moduleParId('module1')!;
const m3 = moduleParId('module3')!;
const m5 = moduleParId('module5')!;
const awa: Acteur = { identifiant: 'awa', role: 'proprietaire' };

beforeEach(async () => {
  await baseNeuve();
});

describe('list', () => {
  it('loads real or training records, newest first, or the pulled table', async () => {
    await chargerExemples(awa);
    await enregistrerFiche(m3.table, { id: 'reel' }, awa);
    await enregistrerFiche(m3.table, { id: 'essai' }, awa, true);
    expect((await chargerListe(m3, false)).map((f) => f.id)[0]).toBe('reel');
    expect(await chargerListe(m3, false)).toHaveLength(4);
    expect((await chargerListe(m3, true)).map((f) => f.id)).toEqual(['essai']);
    const tirees = {
      [m3.table]: [
        { id: 'a', modifie_le: '1', est_formation: true },
        { id: 'b', modifie_le: '2' },
      ] as unknown as Fiche[],
    };
    expect((await chargerListe(m3, false, tirees)).map((f) => f.id)).toEqual(['b']);
  });

  it('takes a read started ahead of the screen once, for either mode, then reads afresh', async () => {
    await enregistrerFiche(m3.table, { id: 'avant' }, awa);
    await enregistrerFiche(m3.table, { id: 'essai' }, awa, true);
    anticiperLecture(m3);
    expect((await chargerListe(m3, true)).map((f) => f.id)).toEqual(['essai']);
    anticiperLecture(m3);
    expect((await chargerListe(m3, false)).map((f) => f.id)).toEqual(['avant']);
    await enregistrerFiche(m3.table, { id: 'apres' }, awa);
    expect((await chargerListe(m3, false)).map((f) => f.id).sort()).toEqual(['apres', 'avant']);
  });

  it('searches without accents or case over every property, id included', async () => {
    await chargerExemples(awa);
    const liste = await chargerListe(m3, false);
    expect(filtrerRecherche(liste, '  ECLAIRAGE ')).toHaveLength(0);
    const m2 = await chargerListe(moduleParId('module2')!, false);
    expect(
      filtrerRecherche(m2, 'ex-module2')
        .map((f) => f.id)
        .sort(),
    ).toEqual(['ex-module2-1', 'ex-module2-2', 'ex-module2-3']);
    expect(filtrerRecherche(m2, 'éclairage').map((f) => f.id)).toEqual(['ex-module2-3']);
    expect(filtrerRecherche([{ id: 'x', type_equipement: 'Éclairage solaire public' }], 'eclairage solaire')).toHaveLength(1);
    expect(filtrerRecherche(liste, '')).toHaveLength(3);
  });

  it('filters by status, then sorts numerically, by date or with French collation, stably', () => {
    const fiches = [
      { id: '1', timbre_frais: 1000, date_acte: '02/01/2026', nom_administre: 'élodie', statut: 'Archivé' },
      { id: '2', timbre_frais: '', date_acte: '01/02/2025', nom_administre: 'Zoé', statut: 'Archivé' },
      { id: '3', timbre_frais: 0, date_acte: '31/12/2025', nom_administre: 'Eric', statut: 'Archivé' },
      { id: '4', timbre_frais: 200, date_acte: '01/01/2026', nom_administre: 'Alain', statut: 'Transmis Mairie' },
      { id: '5', timbre_frais: 5, date_acte: '15/06/2025', nom_administre: 'bob', statut: 'Archivé' },
    ];
    const ids = (l: { id: string }[]) => l.map((f) => f.id).join('');
    expect(ids(trierFiches(fiches, m1, { colonne: 'timbre_frais', sens: 'asc' }))).toBe('23541');
    expect(ids(trierFiches(fiches, m1, { colonne: 'timbre_frais', sens: 'desc' }))).toBe('14523');
    expect(ids(trierFiches(fiches, m1, { colonne: 'date_acte', sens: 'asc' }))).toBe('25341');
    expect(ids(trierFiches(fiches, m1, { colonne: 'nom_administre', sens: 'asc' }))).toBe('45132');
    expect(
      ids(appliquerVue(fiches, m1, { filtreStatut: 'Archivé', recherche: 'o', tri: { colonne: 'nom_administre', sens: 'desc' } })),
    ).toBe('215');
    expect(ids(appliquerVue(fiches, m1, { filtreStatut: 'TOUS', recherche: '' }))).toBe('12345');
    expect(basculerTri({ colonne: 'a', sens: 'asc' }, 'a')).toEqual({ colonne: 'a', sens: 'desc' });
    expect(basculerTri({ colonne: 'a', sens: 'desc' }, 'b')).toEqual({ colonne: 'b', sens: 'asc' });
  });

  it('gives the same views and indicators from a prepared list, whose sort orders are cached', () => {
    const statuts = m1.champs.find((c) => c.cle === 'statut')!.options!;
    const fiches = Array.from({ length: 60 }, (_, i) => ({
      id: `f${i}`,
      nom_administre: ['Élodie', 'eric', 'Zoé', '', 'Ängel\u0000x'][i % 5],
      timbre_frais: i % 7 === 0 ? '' : (i * 37) % 11,
      date_acte: `${String(1 + (i % 28)).padStart(2, '0')}/0${1 + (i % 9)}/2026`,
      statut: i === 9 ? 'Annulée' : statuts[i % 4],
      observations: i % 3 ? 'Signé\nÉclairage' : undefined,
      est_exemple: i % 6 === 0,
    }));
    const preparee = new ListePreparee(m1, fiches);
    const vues: Vue[] = [];
    for (const recherche of ['', 'e', 'ELODIE', 'f1', 'f6', 'e\nec', 'x', 'angel\u0000x', 'absent'])
      for (const filtreStatut of ['TOUS', statuts[1]])
        for (const tri of [
          undefined,
          { colonne: 'timbre_frais', sens: 'desc' as const },
          { colonne: 'nom_administre', sens: 'asc' as const },
          { colonne: 'date_acte', sens: 'desc' as const },
        ])
          vues.push({ recherche, filtreStatut, tri });
    for (const vue of vues) {
      const attendue = appliquerVue(fiches, m1, vue);
      expect(
        preparee.appliquer(vue).map((f) => f.id),
        JSON.stringify(vue),
      ).toEqual(attendue.map((f) => f.id));
      expect(preparee.indicateurs(vue), JSON.stringify(vue)).toEqual(calculerIndicateurs(m1, baseIndicateurs(attendue)));
    }
    expect(preparee.ordre({ colonne: 'date_acte', sens: 'desc' })).toBe(preparee.ordre({ colonne: 'date_acte', sens: 'desc' }));

    // Typed a letter at a time and erased: each search narrows or widens the last one's result.
    const frappes = ['a', 'an', 'ang', 'angel', 'ange', '', 'f', 'f1', 'f12', 'f1', 'e', 'el', 'élo', 'e', 'signe', 'signe\n'];
    for (const filtreStatut of ['TOUS', statuts[1]]) {
      const tapee = new ListePreparee(m1, fiches);
      for (const [k, recherche] of frappes.entries()) {
        const vue: Vue = { recherche, filtreStatut, tri: k % 2 ? { colonne: 'date_acte', sens: 'desc' } : undefined };
        const attendue = appliquerVue(fiches, m1, vue);
        expect(
          tapee.appliquer(vue).map((f) => f.id),
          JSON.stringify(vue),
        ).toEqual(attendue.map((f) => f.id));
        expect(tapee.indicateurs(vue), JSON.stringify(vue)).toEqual(calculerIndicateurs(m1, baseIndicateurs(attendue)));
      }
    }

    // Prepared a slice at a time while idle, or finished by a search that comes first.
    const parTranches = new ListePreparee(m1, fiches, true);
    expect([parTranches.preparer(25), parTranches.preparer(25), parTranches.prete]).toEqual([false, false, false]);
    expect(parTranches.preparer(25)).toBe(true);
    const interrompue = new ListePreparee(m1, fiches, true);
    interrompue.preparer(7);
    for (const liste of [parTranches, interrompue])
      for (const vue of vues)
        expect(
          liste.appliquer(vue).map((f) => f.id),
          JSON.stringify(vue),
        ).toEqual(appliquerVue(fiches, m1, vue).map((f) => f.id));
    expect(interrompue.prete).toBe(true);
  });

  it('bases indicators on real records unless only samples remain, and selects all or none', () => {
    const l = [
      { id: 'a', est_exemple: true },
      { id: 'b', est_exemple: false },
    ];
    expect(baseIndicateurs(l).map((f) => f.id)).toEqual(['b']);
    expect(baseIndicateurs([l[0]]).map((f) => f.id)).toEqual(['a']);
    const tout = basculerToutSelectionner(new Set(['z']), l);
    expect([...tout]).toEqual(['a', 'b']);
    expect(toutEstSelectionne(tout, l)).toBe(true);
    expect(toutEstSelectionne(new Set(), [])).toBe(false);
    expect(basculerToutSelectionner(tout, l).size).toBe(0);
    expect([...retirerDeSelection(tout, ['a'])]).toEqual(['b']);
    // What the selection acts on: the selected records still listed, in listed order.
    const listees = [{ id: 'c' }, { id: 'b' }, { id: 'a' }];
    expect(selectionVisible(new Set(['a', 'c', 'cache']), listees).map((f) => f.id)).toEqual(['c', 'a']);
  });
});

describe('form check', () => {
  it('reports the first problem of every field', () => {
    const valeurs = { ...m1.exemples[0], date_acte: '30/02/2026', timbre_frais: '', nb_personnes: -2, nom_administre: '   ' };
    expect(verifierFormulaire(m1, valeurs)).toEqual({
      date_acte: "La date 30/02/2026 n'existe pas dans le calendrier.",
      timbre_frais: 'Le champ « Frais chancellerie » est obligatoire.',
      nb_personnes: 'Le champ « Foyer / Effectif » ne peut pas être négatif.',
      nom_administre: 'Le champ « Habitant ou Chef de zone » est obligatoire.',
    });
    expect(verifierFormulaire(m1, { ...m1.exemples[0], timbre_frais: -1 })).toEqual({
      timbre_frais: 'Le champ « Frais chancellerie » ne peut pas être négatif.',
    });
    expect(verifierFormulaire(m5, { ...m5.exemples[1] })).toEqual({});
  });

  it.each([
    ['a typed decimal amount', 'timbre_frais', '2 500,50', messageMontantEntier()],
    ['a stored decimal amount', 'timbre_frais', 187500.5, messageMontantEntier()],
    ['a decimal head count', 'nb_personnes', '2,5', MESSAGE_NOMBRE_ENTIER],
    ['letters in an amount', 'timbre_frais', '12abc', 'Le champ « Frais chancellerie » attend un nombre.'],
    ['a negative amount typed', 'timbre_frais', '-2 500', 'Le champ « Frais chancellerie » ne peut pas être négatif.'],
    ['zero decimals', 'timbre_frais', '2 500,00', undefined],
  ])('refuses %s under its field', (_cas, cle, valeur, message) => {
    expect(verifierFormulaire(m1, { ...m1.exemples[0], [cle]: valeur })[cle]).toBe(message);
  });
});

describe('module-screen entries', () => {
  it('saves a form locally, then edits it, and refuses a reader', async () => {
    const cree = await enregistrerFormulaire({ module: m5, valeurs: { ...m5.exemples[1] }, acteur: awa });
    expect(cree).toMatchObject({ ok: true, message: 'Enregistrement créé avec succès.' });
    expect(cree.fiche).toMatchObject({ reste_a_payer: 60000, est_exemple: false, version_enregistrement: 1 });
    const edite = await enregistrerFormulaire({
      module: m5,
      valeurs: { ...cree.fiche, montant_verse: 400000 },
      ficheEditee: cree.fiche,
      acteur: awa,
    });
    expect(edite).toMatchObject({
      ok: true,
      message: 'Modifications enregistrées.',
      fiche: { reste_a_payer: 0, version_enregistrement: 2 },
    });
    expect(await enregistrerFormulaire({ module: m5, valeurs: {}, acteur: { identifiant: 'l', role: 'lecteur' } })).toEqual({
      ok: false,
      message: 'Rôle Lecteur : enregistrement refusé (lecture seule).',
    });
    const invalide = await enregistrerFormulaire({ module: m5, valeurs: {}, acteur: awa });
    expect(invalide.ok).toBe(false);
    expect(Object.keys(invalide.erreurs ?? {})).toHaveLength(8);
    expect(await base().tableModule(m5.table).count()).toBe(1);
  });

  it('reports a failing local write as an outcome', async () => {
    const refus = () => {
      throw new Error('stockage refusé');
    };
    base().tableModule(m5.table).hook('creating', refus);
    try {
      const r = await enregistrerAvecConflit({ table: m5.table, fiche: {}, acteur: awa });
      expect(r).toMatchObject({ ok: false, message: 'Enregistrement non appliqué.' });
      expect(String(r.erreur)).toContain('stockage refusé');
    } finally {
      base().tableModule(m5.table).hook('creating').unsubscribe(refus);
    }
  });

  it('stamps and sends changes through the remote function on a collaborator browser', async () => {
    const envoyer = vi.fn<EnvoyerMutation>();
    const options = {
      table: m5.table,
      fiche: { code_piece: 'X' },
      versionBase: 3,
      acteur: { identifiant: 'oto', role: 'operateur' },
      envoyerMutation: envoyer,
    };
    envoyer.mockResolvedValueOnce({ ok: false, conflit: true });
    expect(await enregistrerAvecConflit(options)).toEqual({
      ok: false,
      conflit: true,
      message: 'Conflit détecté : choisissez la version dans la fenêtre de résolution.',
    });
    const envoi = envoyer.mock.calls[0][0];
    expect(envoi).toMatchObject({
      type: 'upsert',
      table: m5.table,
      base_version: 3,
      record: { code_piece: 'X', version_enregistrement: 4, est_formation: false },
    });
    envoyer.mockResolvedValueOnce({ ok: true, horsLigne: true });
    const horsLigne = await enregistrerAvecConflit(options);
    expect(horsLigne).toMatchObject({
      ok: true,
      horsLigne: true,
      message: 'Hors ligne : fiche enregistrée en brouillon et mise en attente de synchronisation.',
    });
    envoyer.mockResolvedValueOnce({ ok: true, record: { id: 'maitre' } as Fiche });
    expect((await enregistrerAvecConflit(options)).fiche?.id).toBe('maitre');
    envoyer.mockResolvedValueOnce({ ok: false });
    expect(await enregistrerAvecConflit(options)).toEqual({ ok: false, message: "Enregistrement refusé par l'appareil maître." });
    expect(await enregistrerAvecConflit({ ...options, versionBase: 0, formation: true })).toMatchObject({
      ok: true,
      fiche: { est_formation: true },
    });
    expect(envoyer).toHaveBeenCalledTimes(4);
    expect(await base().tableModule(m5.table).count()).toBe(1);
  });

  it('sends deletions one by one and stops at the first refusal', async () => {
    const envoyer = vi
      .fn<EnvoyerMutation>()
      .mockResolvedValueOnce({ ok: true })
      .mockResolvedValueOnce({ ok: true, horsLigne: true })
      .mockResolvedValueOnce({ ok: false, message: 'Non.' });
    const r = await supprimerAvecConflit({
      table: m5.table,
      fiches: ['a', 'b', 'c', 'd'].map((id) => ({ id, version: 1 })),
      acteur: awa,
      envoyerMutation: envoyer,
    });
    expect(r).toEqual({ ok: false, nb: 2, message: 'Non.' });
    expect(envoyer.mock.calls.map((c) => c[0])).toEqual([
      { type: 'delete', table: m5.table, id: 'a', base_version: 1 },
      { type: 'delete', table: m5.table, id: 'b', base_version: 1 },
      { type: 'delete', table: m5.table, id: 'c', base_version: 1 },
    ]);
    expect(
      await supprimerAvecConflit({ table: m5.table, fiches: [{ id: 'a', version: 1 }], acteur: { identifiant: 'o', role: 'operateur' } }),
    ).toEqual({
      ok: false,
      nb: 0,
      message: "Votre rôle ne permet pas la suppression d'enregistrements.",
    });
  });
});
