import { beforeEach, describe, expect, it } from 'vitest';
import { base, declarationTableModule, ecrireMeta, ecrireParametre, fusionnerTombstones, lireInvitations, lireStructure, lireTombstones, NOM_BASE, SCHEMA } from './base';
import { baseNeuve } from './baseNeuve';
import { calculerResteAPayer, CATALOGUE, champStatut, moduleParId, moduleParTable, statutInitial, valeursParDefaut } from './catalogue';
import { genererCode } from './codesAutomatiques';
import { calculerIndicateurs } from './indicateurs';
import type { Tombstone } from './fiche';
import { structureAvecDefauts, structurePourPays } from './structure';
import { fusionnerListesTombstones } from './tombstones';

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
    expect(SCHEMA.gouvernance_actes_quartier).toBe('id, cree_le, est_exemple, est_formation, num_registre, date_acte, nom_administre, nature_acte');
    expect(SCHEMA.budget_participatif_civora).toBe('id, cree_le, est_exemple, est_formation, code_piece, date_operation, source_beneficiaire, montant_attendu');
    expect(declarationTableModule({ colonnes: ['cree_le', 'nom', '', 'nom'] })).toBe('id, cree_le, est_exemple, est_formation, nom');
    expect(NOM_BASE).toBe('mavelo_com_mavelo_civora');
  });

  it('gives defaults for a new record', () => {
    const maintenant = new Date(2026, 10, 20, 9, 0, 0);
    maintenant.setTime(maintenant.getTime() - (maintenant.getTime() % 10000) + 4821);
    expect(valeursParDefaut(moduleParId('module5')!, maintenant)).toEqual({
      code_piece: 'CAI-2026-4821', date_operation: '20/11/2026', source_beneficiaire: '',
      ligne_budget: 'Dotation Mairie / Budget local', mode_paiement: 'Mandat / Virement Mairie',
      montant_attendu: '', montant_verse: '', reste_a_payer: 0, statut: 'Partiellement mobilisé', observations: '',
    });
    expect(genererCode('PRO-', new Date(maintenant.getTime() + 10000))).toBe('PRO-2026-4821');
  });

  it('starts every new record on a status that is not final, or on none when all are', () => {
    for (const m of CATALOGUE) {
      const champ = champStatut(m)!;
      expect(champ.finaux?.length, m.id).toBeGreaterThan(0);
      expect(champ.finaux!.every((f) => champ.options!.includes(f)), m.id).toBe(true);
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

describe('tombstone list', () => {
  const t = (id: string, quand = '1'): Tombstone => ({ table: 'x', id, deleted_at: quand, deleted_by: 'u' });
  it('replaces in place and keeps the last 2000', () => {
    expect(fusionnerListesTombstones([t('a'), t('b')], [t('a', '2'), t('c')]).map((e) => e.id + e.deleted_at)).toEqual(['a2', 'b1', 'c1']);
    const longue = fusionnerListesTombstones(Array.from({ length: 2000 }, (_, i) => t(`i${i}`)), [t('nouveau')]);
    expect(longue).toHaveLength(2000);
    expect(longue[0].id).toBe('i1');
    expect(longue.at(-1)?.id).toBe('nouveau');
  });
});

describe('keyed entries', () => {
  beforeEach(async () => {
    await baseNeuve();
  });

  it('reads missing or malformed entries as their defaults', async () => {
    expect(await lireTombstones()).toEqual([]);
    expect(await lireInvitations()).toEqual([]);
    expect((await lireStructure()).mentionsDroite).toBe('République du Congo\nDevise : FCFA (XAF)');
    await ecrireMeta('tombstones_sync', { pas: 'une liste' });
    await ecrireMeta('invitations_equipe', 'texte');
    await ecrireParametre('structure', 'cassé');
    expect(await lireTombstones()).toEqual([]);
    expect(await lireInvitations()).toEqual([]);
    expect((await lireStructure()).nomOrganisme).toBe('Mon Entreprise');
  });

  it('lays the stored structure over the defaults field by field', async () => {
    await ecrireParametre('structure', { nomOrganisme: 'Comité Zone 2', afficherLogo: 'oui', niveaux: ['Mairie'], extra: 1 });
    const s = await lireStructure();
    expect(s).toMatchObject({ nomOrganisme: 'Comité Zone 2', afficherLogo: false, niveaux: ['Mairie'], extra: 1, devise: 'FCFA', signataireFonction: 'Le Responsable' });
    expect(structurePourPays(structureAvecDefauts({}), 'CD')).toMatchObject({ paysCode: 'CD', devise: 'CDF', mentionsDroite: 'République démocratique du Congo\nDevise : CDF (CDF)' });
  });

  it('merges incoming tombstones into the stored list', async () => {
    await ecrireMeta('tombstones_sync', [{ table: 'x', id: 'a', deleted_at: '1', deleted_by: 'u' }, 'déchet']);
    const liste = await fusionnerTombstones([{ table: 'x', id: 'b', deleted_at: '2', deleted_by: 'v' }]);
    expect(liste.map((e) => e.id)).toEqual(['a', 'b']);
    expect(await lireTombstones()).toEqual(liste);
    expect(base().verno).toBe(1);
  });
});
