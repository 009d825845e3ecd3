import { describe, expect, it } from 'vitest';
import { moduleParId } from '../../core/catalogue';
import { colonnesCompactes, libelleCourtColonne } from './colonnesCompactes';

describe('phone list columns', () => {
  it.each([
    ['module1', 'num_registre Réf. left, date_acte Date center, timbre_frais Frais right'],
    ['module2', 'num_doleance Réf. left, date_depot Date center, statut Statut center'],
    ['module3', 'code_chantier Code ouvrage left, budget_ouvrage Coût right, statut Statut center'],
    ['module4', 'code_controle Réf. left, date_visite Date center, frais_intervention Coût right'],
    ['module5', 'code_piece Réf. left, date_operation Date center, montant_attendu Montant right'],
  ])('%s shows %s', (id, attendu) => {
    const colonnes = colonnesCompactes(moduleParId(id)!);
    expect(colonnes.map((c) => `${c.cle} ${c.libelleCourt} ${c.alignement}`).join(', ')).toBe(attendu);
  });

  it.each([
    ['Numéro de dossier', 'Réf.'],
    ['Reference client', 'Réf.'],
    ['Total à payer', 'Montant'],
    ['Valeur vénale', 'Prix'],
    ['Quartier (zone)', 'Quartier'],
    ['Responsable hygiène', 'Responsable'],
    ['Établissement scolaire', 'Établissement scolaire'],
    ['Au-delà-de-tout-repère', 'Au-delà-de-tout-repère'],
  ])('shortens "%s" to "%s"', (libelle, court) => {
    expect(libelleCourtColonne(libelle, false)).toBe(court);
  });
});
