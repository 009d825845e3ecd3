import { describe, expect, it } from 'vitest';
import { alignementParDefaut, valeurAffichee } from './affichage';
import { champParCle, moduleParId } from './catalogue';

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
