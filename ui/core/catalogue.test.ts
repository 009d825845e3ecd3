import { describe, expect, it } from 'vitest';
import { declarationTableModule, NOM_BASE, SCHEMA } from './base';
import { calculerResteAPayer, CATALOGUE, champStatut, moduleParId, moduleParTable, statutInitial, valeursParDefaut } from './catalogue';
import { genererCode } from './codesAutomatiques';

describe('catalogue', () => {
  it('lists five modules with their stores, one status field each and three samples', () => {
    expect(CATALOGUE.map((m) => m.id)).toEqual(['module1', 'module2', 'module3', 'module4', 'module5']);
    for (const m of CATALOGUE) {
      expect(moduleParTable(m.table)).toBe(m);
      expect(champStatut(m)?.cle).toBe('statut');
      expect(m.exemples).toHaveLength(3);
      for (const e of m.exemples) {
        expect(champStatut(m)!.options).toContain(e.statut);
        for (const c of m.champs) if (c.type === 'select') expect(c.options).toContain(e[c.cle]);
      }
      for (const cle of m.colonnes) expect(m.champs.some((c) => c.cle === cle)).toBe(true);
    }
    expect(moduleParId('module9')).toBeUndefined();
  });

  it('derives the store declarations from the list columns', () => {
    expect(SCHEMA.gouvernance_actes_quartier).toBe(
      'id, cree_le, est_exemple, est_formation, num_registre, date_acte, nom_administre, nature_acte',
    );
    expect(SCHEMA.budget_participatif_civora).toBe(
      'id, cree_le, est_exemple, est_formation, code_piece, date_operation, source_beneficiaire, montant_attendu',
    );
    expect(declarationTableModule({ colonnes: ['cree_le', 'nom', '', 'nom'] })).toBe('id, cree_le, est_exemple, est_formation, nom');
    expect(NOM_BASE).toBe('mavelo_com_mavelo_civora');
  });

  it('gives defaults for a new record', () => {
    const maintenant = new Date(2026, 10, 20, 9, 0, 0);
    maintenant.setTime(maintenant.getTime() - (maintenant.getTime() % 10000) + 4821);
    expect(valeursParDefaut(moduleParId('module5')!, maintenant)).toEqual({
      code_piece: 'CAI-2026-4821',
      date_operation: '20/11/2026',
      source_beneficiaire: '',
      ligne_budget: 'Dotation Mairie / Budget local',
      mode_paiement: 'Mandat / Virement Mairie',
      montant_attendu: '',
      montant_verse: '',
      reste_a_payer: 0,
      statut: 'Partiellement mobilisé',
      observations: '',
    });
    expect(genererCode('PRO-', new Date(maintenant.getTime() + 10000))).toBe('PRO-2026-4821');
  });

  it('starts every new record on a status that is not final, or on none when all are', () => {
    for (const m of CATALOGUE) {
      const champ = champStatut(m)!;
      expect(champ.finaux?.length, m.id).toBeGreaterThan(0);
      expect(
        champ.finaux!.every((f) => champ.options!.includes(f)),
        m.id,
      ).toBe(true);
      const initial = valeursParDefaut(m)[champ.cle];
      expect(champ.options, m.id).toContain(initial);
      expect(champ.finaux, m.id).not.toContain(initial);
    }
    const toutFinal = { ...champStatut(CATALOGUE[0])!, options: ['Clos'], finaux: ['Clos'] };
    expect(statutInitial(toutFinal)).toBe('');
  });

  it('computes what remains to pay, never below 0', () => {
    expect(calculerResteAPayer({ montant_attendu: 400000, montant_verse: 340000 })).toBe(60000);
    expect(calculerResteAPayer({ montant_attendu: 100, montant_verse: 250 })).toBe(0);
    expect(calculerResteAPayer({ montant_attendu: '500', montant_verse: 'beaucoup' })).toBe(500);
  });
});
