import { describe, expect, it } from 'vitest';
import { alignementParDefaut, valeurAffichee } from './affichage';
import { champParCle, CATALOGUE, moduleParId } from './catalogue';
import { aujourdhui, isoVersFrancais, masquerDate, segmentAuCurseur, verifierDate, verifierDateSaisie } from './dates';
import { estMontant, estPourcentage, formaterMontant, lireNombreFrancais, nombrePourSaisie, valeurNombreSaisi } from './nombres';
import { paysParCode, libellePays } from './pays';
import { couleurStatut, motStatutCourt } from './statuts';

describe('date check', () => {
  it.each([
    ['20/11/2026', { valide: true, iso: '2026-11-20' }],
    [' 29/02/2028 ', { valide: true, iso: '2028-02-29' }],
    ['01/01/1900', { valide: true, iso: '1900-01-01' }],
    ['31/12/2100', { valide: true, iso: '2100-12-31' }],
    ['1/1/2026', { valide: false, message: 'Format attendu : JJ/MM/AAAA (ex. 20/11/2026).' }],
    ['2026-11-20', { valide: false, message: 'Format attendu : JJ/MM/AAAA (ex. 20/11/2026).' }],
    ['15/13/2026', { valide: false, message: 'Le mois doit être compris entre 01 et 12.' }],
    ['01/01/1899', { valide: false, message: "L'année doit être comprise entre 1900 et 2100." }],
    ['31/04/2026', { valide: false, message: "La date 31/04/2026 n'existe pas dans le calendrier." }],
    ['00/01/2026', { valide: false, message: "La date 00/01/2026 n'existe pas dans le calendrier." }],
    ['29/02/2027', { valide: false, message: "La date 29/02/2027 n'existe pas dans le calendrier." }],
    ['31/02/2026', { valide: false, message: "La date 31/02/2026 n'existe pas dans le calendrier." }],
  ])('%s', (texte, attendu) => {
    expect(verifierDate(texte)).toEqual(attendu);
  });

  it.each([
    ['', true, 'La date est obligatoire (format JJ/MM/AAAA).'],
    ['', false, undefined],
    ['3', true, undefined],
    ['32', true, 'Le jour doit être compris entre 01 et 31.'],
    ['00', true, 'Le jour doit être compris entre 01 et 31.'],
    ['15/1', true, undefined],
    ['15/13', true, 'Le mois doit être compris entre 01 et 12.'],
    ['15/12/20', true, undefined],
    ['31/04/2026', true, "La date 31/04/2026 n'existe pas dans le calendrier."],
  ])('while typing %j (required %s)', (texte, obligatoire, message) => {
    const r = verifierDateSaisie(texte, obligatoire);
    expect(r.valide ? undefined : r.message).toBe(message);
  });

  it('masks typed and pasted text', () => {
    expect(['2', '20', '201', '2011', '20112', '20112026', '2011202699', '20/11/2026', '2026-11-20T10:00'].map(masquerDate)).toEqual([
      '2', '20', '20/1', '20/11', '20/11/2', '20/11/2026', '20/11/2026', '20/11/2026', '20/11/2026',
    ]);
  });

  it('converts ISO and gives segments and today', () => {
    expect(isoVersFrancais('2026-11-20T08:00:00.000Z')).toBe('20/11/2026');
    expect(isoVersFrancais('bonjour')).toBe('bonjour');
    expect([0, 2, 3, 5, 6, 10].map((p) => segmentAuCurseur(p).debut)).toEqual([0, 0, 3, 3, 6, 6]);
    expect(aujourdhui(new Date(2026, 0, 5))).toBe('05/01/2026');
  });
});

describe('numbers and amounts', () => {
  it.each([
    ['1 250 000', { genre: 'entier', valeur: 1250000 }],
    ['1\u00A0250\u202F000', { genre: 'entier', valeur: 1250000 }],
    ['-40', { genre: 'entier', valeur: -40 }],
    ['2 500,00', { genre: 'entier', valeur: 2500 }],
    ['1.234.567', { genre: 'entier', valeur: 1234567 }],
    // A decimal part is read as one, never dropped with its mark (which multiplied the amount).
    ['2 500,50', { genre: 'decimales', valeur: 2500.5 }],
    ['187 500,5', { genre: 'decimales', valeur: 187500.5 }],
    ['1.234,56', { genre: 'decimales', valeur: 1234.56 }],
    ['12.5', { genre: 'decimales', valeur: 12.5 }],
    ['', { genre: 'vide' }],
    ['  ', { genre: 'vide' }],
    ['-', { genre: 'illisible' }],
    ['abc', { genre: 'illisible' }],
    ['12abc', { genre: 'illisible' }],
    ['1-2', { genre: 'illisible' }],
    ['2500,', { genre: 'illisible' }],
    ['1,2,3', { genre: 'illisible' }],
  ])('reads French %j', (texte, attendu) => {
    expect(lireNombreFrancais(texte)).toEqual(attendu);
  });

  it.each([
    ['1 250 000', 1250000],
    ['2 500,00', 2500],
    ['', ''],
    ['2 500,50', '2 500,50'],
    ['12abc', '12abc'],
  ])('gives the record %j typed in a number box as %j', (texte, attendu) => {
    expect(valeurNombreSaisi(texte)).toBe(attendu);
  });

  it('shows numbers in an input', () => {
    expect(nombrePourSaisie(1250000, 'montant', false)).toBe('1 250 000');
    expect(nombrePourSaisie(1250000, 'montant', true)).toBe('1250000');
    expect(nombrePourSaisie(-1234.9, 'entier', false)).toBe('-1 234');
    expect(nombrePourSaisie('12,7', 'entier', false)).toBe('12,7');
    expect(nombrePourSaisie('2500', 'montant', false)).toBe('2 500');
    expect(nombrePourSaisie('abc', 'entier', false)).toBe('abc');
    expect(nombrePourSaisie('', 'entier', false)).toBe('');
    expect(nombrePourSaisie(undefined, 'entier', false)).toBe('');
  });

  it.each([
    [1800000, 'FCFA', '1 800 000 FCFA'],
    [-2500, 'FCFA', '-2 500 FCFA'],
    [0.5, 'FCFA', '1 FCFA'],
    ['abc', 'FCFA', '0 FCFA'],
    [NaN, 'CDF', '0 CDF'],
    [999, 'FCFA', '999 FCFA'],
  ])('formats amount %j', (valeur, devise, attendu) => {
    expect(formaterMontant(valeur, devise)).toBe(attendu);
  });

  it('classifies the catalogue fields as amounts and percentages', () => {
    const montants = CATALOGUE.flatMap((m) => m.champs.filter((c) => estMontant(c.cle, c.type)).map((c) => c.cle));
    expect(montants).toEqual([
      'timbre_frais', 'cout_estime', 'budget_ouvrage', 'frais_intervention', 'montant_attendu', 'montant_verse', 'reste_a_payer',
    ]);
    const pourcentages = CATALOGUE.flatMap((m) => m.champs.filter((c) => estPourcentage(c.cle, c.libelle)).map((c) => c.cle));
    expect(pourcentages).toEqual(['taux_avancement']);
    expect(estMontant('total_km', 'calcule')).toBe(false);
    expect(estMontant('frais_total', 'texte')).toBe(false);
    expect(estPourcentage('remise_pct', 'Remise')).toBe(true);
    expect(estPourcentage('x', 'Réalisé ()  ')).toBe(true);
    expect(estPourcentage('x', 'Réalisé (%) du lot')).toBe(false);
    expect(estPourcentage('montant_pct', 'Montant (%)')).toBe(false);
  });
});

describe('display value and alignment', () => {
  const m1 = moduleParId('module1')!;
  const m3 = moduleParId('module3')!;
  it.each([
    [champParCle(m1, 'timbre_frais')!, 25000, '25 000 FCFA'],
    [champParCle(m1, 'timbre_frais')!, '', '0 FCFA'],
    [champParCle(m1, 'timbre_frais')!, 'n/a', '0 FCFA'],
    [champParCle(m1, 'nb_personnes')!, '', '—'],
    [champParCle(m1, 'nb_personnes')!, 145, '145'],
    [champParCle(m3, 'taux_avancement')!, 85, '85 %'],
    [champParCle(m3, 'taux_avancement')!, '12,5', '12,5 %'],
    [champParCle(m1, 'nom_administre')!, '  Awa  ', 'Awa'],
    [champParCle(m1, 'nom_administre')!, undefined, '—'],
    [{ cle: 'annee_exercice', libelle: 'Année', type: 'entier' as const }, 2027, '2027'],
    [{ cle: 'x', libelle: 'Exercice', type: 'entier' as const }, '2027', '2027'],
  ])('%o %j', (champ, valeur, attendu) => {
    expect(valeurAffichee(champ, valeur)).toBe(attendu);
  });

  it('uses the French grouping for whole numbers', () => {
    expect(valeurAffichee(champParCle(m1, 'nb_personnes')!, 12345)).toMatch(/^12[\u202F ]345$/);
    expect(valeurAffichee(champParCle(m1, 'timbre_frais')!, 1000, 'CDF')).toBe('1 000 CDF');
  });

  it.each([
    ['timbre_frais', 'montant', 'right'],
    ['nb_personnes', 'entier', 'right'],
    ['reste_a_payer', 'calcule', 'right'],
    ['prix_unitaire', 'texte', 'right'],
    ['date_acte', 'date', 'center'],
    ['statut', 'statut', 'center'],
    ['num_registre', 'texte', 'center'],
    ['code_piece', 'texte', 'center'],
    ['id', 'texte', 'center'],
    ['etat_dossier', 'texte', 'center'],
    ['idee', 'texte', 'left'],
    ['nom_administre', 'texte', 'left'],
  ])('aligns %s (%s) %s', (cle, type, attendu) => {
    expect(alignementParDefaut(cle, type)).toBe(attendu);
  });
});

describe('status badges', () => {
  it.each([
    ['Signé & Délivré', 'Signé', undefined],
    ['Archivé', 'Clos', 'gris'],
    ['Urgence signalée', 'Déclaré', undefined],
    ['Réceptionné & En service', 'Actif', 'vert'],
    ['Suivi sanitaire actif', 'Actif', 'vert'],
    ['Mise en demeure remise', 'Mise', undefined],
    ['Partiellement mobilisé', 'Partiel', 'orange'],
    ['Clôturé', 'Clos', 'gris'],
    ['Payé en retard', 'Retard', 'vert'],
    ['Annulée', 'Annulé', 'rouge'],
    ['Signale', 'Déclaré', undefined],
    ['En   cours', 'En cours', 'orange'],
    ['Transmis Mairie', 'Transmis', undefined],
    ['Conforme & Assaini', 'Conforme', 'vert'],
    ['   ', '—', undefined],
    ['Abc def ghi jkl', 'Abc def ghi jkl', undefined],
  ])('%j → %j, %s', (texte, mot, couleur) => {
    expect(motStatutCourt(texte)).toBe(mot);
    expect(couleurStatut(texte)).toBe(couleur);
  });
});

describe('countries', () => {
  it('finds a country or falls back to the Republic of the Congo', () => {
    expect(paysParCode('CD').devise).toBe('CDF');
    expect(paysParCode('XX').nom).toBe('République du Congo');
    expect(libellePays(paysParCode('SN'))).toBe('Sénégal (+221 — FCFA)');
  });
});
