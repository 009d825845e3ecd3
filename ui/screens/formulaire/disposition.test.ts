import { describe, expect, it } from 'vitest';
import { CATALOGUE, moduleParId } from '../../core/catalogue';
import { dispositionLarge, pourcentagesRangee, rangerEnRangees } from './largeurs';
import { colonnesTelephone } from './demiColonne';
import { presentationChamps } from './presentation';

function rangees(moduleId: string): string[] {
  const places = dispositionLarge(moduleParId(moduleId)!.champs);
  const lignes: string[][] = [];
  for (const p of places) (lignes[p.rangee] ??= []).push(`${p.cle} ${p.pourcentage}`);
  return lignes.map((l) => l.join(', '));
}

function pairesTelephone(moduleId: string, devise = 'FCFA'): string[] {
  const champs = moduleParId(moduleId)!.champs;
  const presentation = presentationChamps(champs, devise);
  const colonnes = colonnesTelephone(presentation.map((p) => p.compatibleDemiColonne));
  const demi = champs.filter((_, i) => colonnes[i] === 'half').map((c) => c.cle);
  const paires: string[] = [];
  for (let i = 0; i < demi.length; i += 2) paires.push(`${demi[i]} + ${demi[i + 1]}`);
  return paires;
}

describe('form layout of the catalogue', () => {
  it.each([
    [
      'module1',
      [
        'num_registre 22, date_acte 22, nom_administre 34, nature_acte 22',
        'zone_bloc 50, telephone_usager 33, nb_personnes 17',
        'timbre_frais 50, statut 50',
        'observations 100',
      ],
      ['telephone_usager + nb_personnes'],
    ],
    [
      'module2',
      [
        'num_doleance 25, date_depot 25, objet_requete 50',
        'service_destinataire 50, declarant_zone 33, familles_impactees 17',
        'cout_estime 50, statut 50',
        'observations 100',
      ],
      ['num_doleance + date_depot', 'declarant_zone + familles_impactees'],
    ],
    [
      'module3',
      [
        'code_chantier 25, date_lancement 25, intitule_ouvrage 50',
        'type_equipement 50, entreprise_maitre 33, taux_avancement 17',
        'budget_ouvrage 50, statut 50',
        'observations 100',
      ],
      ['code_chantier + date_lancement'],
    ],
    [
      'module4',
      [
        'code_controle 20, date_visite 20, site_inspecte 30, domaine_hygiene 30',
        'agent_brigade 29, parcelles_visitees 14, frais_intervention 29, statut 28',
        'observations 100',
      ],
      [],
    ],
    [
      'module5',
      [
        'code_piece 25, date_operation 25, source_beneficiaire 50',
        'ligne_budget 34, mode_paiement 22, montant_attendu 22, montant_verse 22',
        'reste_a_payer 50, statut 50',
        'observations 100',
      ],
      [],
    ],
  ])('%s: wide rows and phone pairs', (id, attendu, paires) => {
    expect(rangees(id)).toEqual(attendu);
    expect(pairesTelephone(id)).toEqual(paires);
  });

  it('packs module 1 as 4-4-1-1 first, then moves the fee next to the status', () => {
    const poids = [20, 20, 30, 20, 30, 20, 10, 20, 20, 100];
    expect(rangerEnRangees(poids).map((r) => r.length)).toEqual([4, 3, 2, 1]);
    // A lone small field merges into a short previous row when the total stays within 115.
    expect(rangerEnRangees([40, 30, 30, 10])).toEqual([[0, 1, 2, 3]]);
  });

  it.each([
    [
      [30, 20, 10],
      [50, 33, 17],
    ],
    [
      [20, 20, 30, 30],
      [20, 20, 30, 30],
    ],
    [
      [20, 10, 20, 20],
      [29, 14, 29, 28],
    ],
    [[40], [100]],
    [
      [40, 30, 30, 10],
      [36, 27, 27, 10],
    ],
  ])('row %j gets percentages %j', (poids, attendu) => {
    expect(pourcentagesRangee(poids)).toEqual(attendu);
  });

  it('lifts tiny shares to 10 and takes the excess back from the largest, four rounds at most', () => {
    expect(pourcentagesRangee([90, 1, 1])).toEqual([93, 10, 10]);
  });

  it('keeps amount fields full-row on phones with a longer currency label', () => {
    for (const m of CATALOGUE) {
      const fcfa = presentationChamps(m.champs, 'FCFA');
      const cdf = presentationChamps(m.champs, 'CDF');
      m.champs.forEach((c, i) => {
        if (c.type !== 'montant') return;
        expect(cdf[i].label.endsWith('(CDF)')).toBe(true);
        expect(cdf[i].largeurEmEstimee).not.toBe(fcfa[i].largeurEmEstimee);
        expect(cdf[i].compatibleDemiColonne).toBe(false);
      });
    }
  });
});
