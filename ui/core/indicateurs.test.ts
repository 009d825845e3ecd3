import { describe, expect, it } from 'vitest';
import { moduleParId } from './catalogue';
import { calculerIndicateurs } from './indicateurs';

describe('key figures', () => {
  it('sums without "Annulée" records and counts every record', () => {
    const m5 = moduleParId('module5')!;
    const fiches = [
      { montant_verse: 100, reste_a_payer: 5, statut: 'Exécuté & Justifié' },
      { montant_verse: 50, statut: 'Annulée' },
      { statut: 'Clôturé' },
    ];
    expect(calculerIndicateurs(m5, fiches).map((i) => [i.libelle, i.valeur, i.estMontant])).toEqual([
      ['Total encaissé', 100, true],
      ['Reste à recouvrer', 5, true],
      ['Finances (Exécuté & Justifié)', 1, false],
      ['Total finances', 3, false],
    ]);
    expect(calculerIndicateurs(m5, [{ montant_verse: 'abc', statut: 'Clôturé' }])[0].valeur).toBeNaN();
  });
});
