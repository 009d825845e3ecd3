import { describe, expect, it } from 'vitest';
import { moduleParId } from '../../core/catalogue';
import { colonnesCompactes, libelleCourtColonne } from './colonnesCompactes';
import { rangeesFiche } from './ficheDisposition';
import { ligneCompteur } from './textesListe';
import { referenceFiche } from '../../core/referenceFiche';
import { CATALOGUE } from '../../core/catalogue';
import { clicEntete, doubleClicEntete, type TriEntete } from './triEntete';
import { uneALaFois } from '../../core/uneALaFois';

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

describe('record sheet rows', () => {
  const L = { long: true };
  const C = { long: false };
  it.each([
    [[C, C, C, L, C], [[0, 1], [2], [3], [4]]],
    [[L, C, C], [[0], [1, 2]]],
    [[C, L, L, C, C, C], [[0], [1], [2], [3, 4], [5]]],
  ])('pairs short items around long ones', (elements, rangees) => {
    expect(rangeesFiche(elements)).toEqual(rangees);
  });
});

describe('list texts', () => {
  it('counts, marks samples and read-only access', () => {
    expect(ligneCompteur([{ est_exemple: true }], true)).toBe('1 élément (exemples)');
    expect(ligneCompteur([{ est_exemple: true }, { est_exemple: false }], false)).toBe('2 éléments · Lecture seule');
    expect(ligneCompteur([], true)).toBe('0 élément');
  });

  it.each(CATALOGUE.map((m) => [m.id, m] as const))('names a record of %s by its number, as the list does, not by its id', (_id, m) => {
    const id = '2523bce0-6efc-4b6a-9d1e-0c8f3a2b1c4d';
    expect(referenceFiche(m, { id, [m.colonnes[0]]: 'REF-2026-017' })).toBe('REF-2026-017');
    // Only a record whose number was left empty falls back to the start of its id.
    expect(referenceFiche(m, { id, [m.colonnes[0]]: '  ' })).toBe('2523bce0');
  });
});

describe('wide list headings', () => {
  const depart: TriEntete = { tri: { colonne: 'date_acte', sens: 'desc' }, avantClic: null };
  // A double click arrives as click (1), click (2), dblclick.
  const doubleClic = (e: TriEntete, cle: string) => doubleClicEntete(clicEntete(clicEntete(e, cle, 1), cle, 2), cle);

  it('leaves the sort as it was after a double click, on the sorted column or another', () => {
    expect(doubleClic(depart, 'timbre_frais').tri).toEqual(depart.tri);
    expect(doubleClic(depart, 'date_acte').tri).toEqual(depart.tri);
    const trie = clicEntete(depart, 'timbre_frais', 1);
    expect(doubleClic(trie, 'timbre_frais').tri).toEqual({ colonne: 'timbre_frais', sens: 'asc' });
  });

  it('sorts at each single click or key press, and a double click elsewhere undoes nothing of it', () => {
    const un = clicEntete(depart, 'timbre_frais', 1);
    const deux = clicEntete(un, 'timbre_frais', 0);
    expect([un.tri, deux.tri]).toEqual([
      { colonne: 'timbre_frais', sens: 'asc' },
      { colonne: 'timbre_frais', sens: 'desc' },
    ]);
    expect(doubleClicEntete(deux, 'date_acte').tri).toEqual(deux.tri);
  });
});

describe('one run at a time', () => {
  it('ignores presses while a run goes on, then takes the next one, even after a failure', async () => {
    const etats: boolean[] = [];
    const lancer = uneALaFois((e) => etats.push(e));
    let runs = 0;
    let finir = () => {};
    const action = () => {
      runs++;
      return new Promise<void>((ok) => (finir = ok));
    };
    const premier = lancer(action);
    await lancer(action);
    expect(runs).toBe(1);
    finir();
    await premier;
    await expect(lancer(() => Promise.reject(new Error('refus')))).rejects.toThrow('refus');
    const suivant = lancer(action);
    finir();
    await suivant;
    expect(runs).toBe(2);
    expect(etats).toEqual([true, false, true, false, true, false]);
  });
});
