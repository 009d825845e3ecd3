import { beforeEach, describe, expect, it } from 'vitest';
import { moduleParId, type DescripteurModule } from '../core/catalogue';
import type { ValeursFiche } from '../core/fiche';
import { structureParDefaut } from '../core/structure';
import { libellesFormulaire } from '../core/libellesChamps';
import { composerDocument, composerFicheVierge } from './composer';
import type { Orientation } from './description';
import { lireOrientations, memoriserOrientation, retablirOrientations, CLE_ORIENTATIONS } from './orientations';
import { enregistrerReglagesTableau, lireReglagesTableau } from './reglagesTableau';

const structure = structureParDefaut();
const mod = (id: string): DescripteurModule => moduleParId(id) as DescripteurModule;
const fiches = (m: DescripteurModule, n: number): ValeursFiche[] =>
  Array.from({ length: n }, (_v, i) => ({ ...m.exemples[i % m.exemples.length], id: `id-${i}-abcdefghij` }));

class Stockage {
  m = new Map<string, string>();
  getItem(k: string) {
    return this.m.get(k) ?? null;
  }
  setItem(k: string, v: string) {
    this.m.set(k, v);
  }
  removeItem(k: string) {
    this.m.delete(k);
  }
}

beforeEach(() => {
  (globalThis as { localStorage?: unknown }).localStorage = new Stockage();
  retablirOrientations();
});

const liste = (id: string, orientation: Orientation, n: number) =>
  composerDocument({ module: mod(id), fiches: fiches(mod(id), n), titre: 'État', orientation, genre: 'liste', structure });

describe('list documents', () => {
  it('extends landscape lists with the other short fields up to the page limit', () => {
    const m1 = mod('module1');
    const d1 = liste('module1', 'landscape', 2);
    expect(d1.entetes).toHaveLength(9);
    expect(d1.lignes[0]).toHaveLength(9);
    const cles1 = [...m1.colonnes, 'telephone_usager', 'nb_personnes', 'statut'];
    const libelles = libellesFormulaire(m1.champs, structure.devise);
    expect(d1.entetes).toEqual(cles1.map((k) => libelles.get(k)));
    expect(d1.alignementsCellules?.[0]).toHaveLength(9);
    expect(liste('module2', 'landscape', 2).entetes).toHaveLength(8);
    expect(liste('module1', 'portrait', 2).entetes).toHaveLength(6);
  });

  it('adds a totals row only when an amount column is shown and records exist', () => {
    expect(liste('module2', 'portrait', 3).ligneTotaux).toBeUndefined();
    const paysage = liste('module2', 'landscape', 3);
    expect(paysage.ligneTotaux?.[0]).toBe('TOTAL (3)');
    const somme = fiches(mod('module2'), 3).reduce((s, f) => s + Number(f.cout_estime), 0);
    expect(paysage.ligneTotaux?.[7]).toBe(`${String(somme).replace(/\B(?=(\d{3})+(?!\d))/g, ' ')} ${structure.devise}`);
    expect(paysage.ligneTotaux?.slice(1, 7).every((t) => t === '')).toBe(true);
    expect(liste('module2', 'landscape', 0).ligneTotaux).toBeUndefined();
  });

  it('counts a value that is not a number as 0 in the totals', () => {
    const m = mod('module1');
    const f = fiches(m, 2);
    f[0].timbre_frais = 1500;
    f[1].timbre_frais = 'n/a';
    const d = composerDocument({ module: m, fiches: f, titre: 't', orientation: 'portrait', genre: 'liste', structure });
    expect(d.ligneTotaux?.[5]).toBe(`1 500 ${structure.devise}`);
  });

  it('gives a reference to a one-record list only', () => {
    expect(liste('module1', 'portrait', 1).reference).toBe(String(mod('module1').exemples[0].num_registre));
    expect(liste('module1', 'portrait', 2).reference).toBeUndefined();
  });

  it('takes alignments from the stored table settings', () => {
    enregistrerReglagesTableau('module1', {
      densiteGlobale: 'confort',
      colonnes: { num_registre: { h: 'right' } },
      cellules: { 'id-1-abcdefghij::num_registre': { v: 'bottom' } },
    });
    const m = mod('module1');
    const d = composerDocument({
      module: m,
      fiches: fiches(m, 2),
      titre: 't',
      orientation: 'portrait',
      genre: 'liste',
      structure,
      reglages: lireReglagesTableau('module1'),
    });
    expect(d.densiteTableau).toBe('confort');
    expect(d.alignements?.[0]).toBe('right');
    expect(d.alignementsCellules?.[1][0]).toEqual({ h: 'right', v: 'bottom', pad: 'confort' });
    expect(d.alignementsCellules?.[0][1]).toEqual({ h: 'center', v: 'middle', pad: 'confort' });
  });
});

describe('record sheets', () => {
  const sheet = (valeur: string) => {
    const m = mod('module1');
    const f = { ...fiches(m, 1)[0], nom_administre: valeur };
    return composerDocument({ module: m, fiches: [f], titre: m.objetCentral, orientation: 'portrait', genre: 'fiche', structure });
  };

  it('makes a full-width block beyond 48 characters', () => {
    const bloc = (v: string) => sheet(v).pairesFiche?.find((p) => p.valeur === v);
    expect(bloc('x'.repeat(48))?.pleineLargeur).toBe(false);
    expect(bloc('x'.repeat(49))?.pleineLargeur).toBe(true);
  });

  it('lists every field with its label, value, amount flag and subtitle', () => {
    const m = mod('module1');
    const d = sheet('Jean');
    expect(d.pairesFiche).toHaveLength(m.champs.length);
    expect(d.sousTitre).toBe(`${m.nom} — Document officiel Portrait (A4 vertical)`);
    expect(d.pairesFiche?.find((p) => p.estMontant)?.valeur).toMatch(/FCFA$/);
    expect(d.pairesFiche?.find((p) => p.libelle.startsWith('Pièce'))?.pleineLargeur).toBe(true);
    expect(d.signable).toBe(true);
    expect(d.entetes).toEqual([]);
  });

  it('falls back on the first 8 characters of the id for the reference, and on a dash for empty values', () => {
    const m = mod('module1');
    const d = composerDocument({
      module: m,
      fiches: [{ id: '0123456789abcdef' }],
      titre: 't',
      orientation: 'portrait',
      genre: 'fiche',
      structure,
    });
    expect(d.reference).toBe('01234567');
    expect(d.pairesFiche?.find((p) => p.libelle.startsWith('Habitant'))?.valeur).toBe('—');
  });
});

describe('blank forms', () => {
  it('takes 5 fields and 12 rows in portrait, 8 fields without computed ones and 10 rows in landscape', () => {
    const m5 = mod('module5');
    const lib = (k: string) => m5.champs.find((c) => c.cle === k)?.libelle;
    const p = composerFicheVierge(m5, structure, 'portrait');
    expect(p.entetes).toEqual([
      'Repère',
      ...['code_piece', 'date_operation', 'source_beneficiaire', 'ligne_budget', 'mode_paiement'].map(lib),
      'Reporté',
      'Réf. app',
    ]);
    expect(p.lignes).toHaveLength(12);
    expect(p.lignes[11]).toEqual(['12', '', '', '', '', '', '[ ]', '']);
    expect(p.signable).toBe(false);
    const l = composerFicheVierge(m5, structure, 'landscape');
    expect(l.entetes).toHaveLength(11);
    expect(l.entetes).not.toContain(lib('reste_a_payer'));
    expect(l.entetes[8]).toBe(lib('statut'));
    expect(l.lignes).toHaveLength(10);
  });

  it('uses the remembered blank-form orientation when none is asked for', () => {
    expect(composerFicheVierge(mod('module1'), structure).orientation).toBe('landscape');
    memoriserOrientation('vierge', 'portrait');
    expect(composerFicheVierge(mod('module1'), structure).orientation).toBe('portrait');
  });
});

describe('orientation memory', () => {
  it('reads recommended values, remembers one kind, rejects wrong values and resets', () => {
    expect(lireOrientations()).toEqual({ fiche: 'portrait', liste: 'landscape', vierge: 'landscape' });
    expect(memoriserOrientation('fiche', 'landscape')).toEqual({ fiche: 'landscape', liste: 'landscape', vierge: 'landscape' });
    localStorage.setItem(CLE_ORIENTATIONS, JSON.stringify({ fiche: 'Portrait', liste: 'portrait' }));
    expect(lireOrientations()).toEqual({ fiche: 'portrait', liste: 'portrait', vierge: 'landscape' });
    localStorage.setItem(CLE_ORIENTATIONS, '{oops');
    expect(lireOrientations().liste).toBe('landscape');
    memoriserOrientation('liste', 'portrait');
    expect(retablirOrientations().liste).toBe('landscape');
    expect(localStorage.getItem(CLE_ORIENTATIONS)).toBeNull();
  });

  it('keeps the choices a refusing storage did not take, for the documents built next', () => {
    const stockage = new Stockage();
    stockage.setItem(CLE_ORIENTATIONS, JSON.stringify({ fiche: 'portrait', liste: 'landscape', vierge: 'landscape' }));
    let refuse = true;
    (globalThis as { localStorage?: unknown }).localStorage = {
      getItem: (k: string) => stockage.getItem(k),
      setItem: (k: string, v: string) => {
        if (refuse) throw new Error('plein');
        stockage.setItem(k, v);
      },
      removeItem: (k: string) => stockage.removeItem(k),
    };
    const m = mod('module1');
    expect(memoriserOrientation('liste', 'portrait').liste).toBe('portrait');
    expect(memoriserOrientation('vierge', 'portrait').vierge).toBe('portrait');
    enregistrerReglagesTableau(m.id, { densiteGlobale: 'compact', colonnes: { nature_acte: { h: 'right' } }, cellules: {} });
    // What the viewer builds now follows the choices just made, not the defaults.
    const orientation = lireOrientations().liste;
    const d = composerDocument({
      module: m,
      fiches: fiches(m, 2),
      titre: 't',
      orientation,
      genre: 'liste',
      structure,
      reglages: lireReglagesTableau(m.id),
    });
    expect([d.orientation, d.densiteTableau, d.alignements?.[m.colonnes.indexOf('nature_acte')]]).toEqual(['portrait', 'compact', 'right']);
    expect(composerFicheVierge(m, structure).orientation).toBe('portrait');
    // Once the storage takes writes again, the next one carries the pending choices.
    refuse = false;
    enregistrerReglagesTableau('module2', { densiteGlobale: 'confort', colonnes: {}, cellules: {} });
    expect(JSON.parse(stockage.getItem('mavelo-table-align-v1')!).module1.densiteGlobale).toBe('compact');
    memoriserOrientation('fiche', 'landscape');
    expect(JSON.parse(stockage.getItem(CLE_ORIENTATIONS)!)).toEqual({ fiche: 'landscape', liste: 'portrait', vierge: 'portrait' });
  });
});
