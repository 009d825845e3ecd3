import { describe, expect, it } from 'vitest';
import { CATALOGUE } from './catalogue';
import { estMontant, estPourcentage, formaterMontant, lireNombreFrancais, nombrePourSaisie, valeurNombreSaisi } from './nombres';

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
      'timbre_frais',
      'cout_estime',
      'budget_ouvrage',
      'frais_intervention',
      'montant_attendu',
      'montant_verse',
      'reste_a_payer',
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
