import { describe, expect, it } from 'vitest';
import { CATALOGUE, moduleParId } from '../../core/catalogue';
import { libelleCourtResume, nettoyerFinDeLibelle } from '../../core/libellesChamps';
import { largeurLibelleEm } from './libelles';
import { presentationChamps } from './presentation';
import type { ChampDecrit } from './typesChamp';

const presentation = (id: string, cle: string, devise = 'FCFA') => {
  const m = moduleParId(id)!;
  return presentationChamps(m.champs, devise).find((p) => p.cle === cle)!;
};

describe('form labels', () => {
  it('differ from the catalogue only for amounts and the payment mode', () => {
    const differents: string[] = [];
    for (const m of CATALOGUE) {
      presentationChamps(m.champs, 'FCFA').forEach((p) => {
        if (p.label !== p.labelComplet) differents.push(`${p.cle}=${p.label}`);
      });
    }
    expect(differents).toEqual([
      'timbre_frais=Frais chancellerie (FCFA)',
      'cout_estime=Devis indicatif (FCFA)',
      'budget_ouvrage=Coût global ouvrage (FCFA)',
      'frais_intervention=Coût assainissement (FCFA)',
      'mode_paiement=Mode règlement',
      'montant_attendu=Montant prévu (FCFA)',
      'montant_verse=Somme reçue / payée (FCFA)',
      'reste_a_payer=Reste à mobiliser (FCFA)',
    ]);
  });

  it.each([
    ['module1', 'timbre_frais', 'Ex. 25 000', 'Chiffres uniquement (espaces auto)'],
    ['module1', 'nb_personnes', 'Ex. 1', 'Renseigner : foyer / effectif'],
    ['module1', 'telephone_usager', 'Ex. +242 06 612 34 56', 'Renseigner : téléphone contact'],
    ['module1', 'observations', 'Précisions ou notes (facultatif)', 'Notes facultatives'],
    ['module1', 'nature_acte', 'Saisir nature administrative', 'Choisir une option'],
    ['module2', 'objet_requete', 'Saisir objet de la doléance', 'Renseigner : objet de la doléance'],
    ['module3', 'taux_avancement', 'Ex. 1', '%'],
    ['module5', 'reste_a_payer', 'Ex. 25 000', 'Chiffres uniquement (espaces auto)'],
    ['module5', 'mode_paiement', 'Saisir mode règlement', 'Choisir une option'],
  ])('%s %s: placeholder "%s", hint "%s"', (id, cle, placeholder, hint) => {
    const p = presentation(id, cle);
    expect(p.placeholder).toBe(placeholder);
    expect(p.hint).toBe(hint);
    expect(p.tooltip).toBe(`${p.labelComplet} — ${hint}`);
  });

  it('takes the hint from brackets, but not a currency or "auto"', () => {
    const champ = (libelle: string, type: ChampDecrit['type'] = 'texte'): ChampDecrit => ({ cle: 'x', libelle, type });
    const [a, b, c] = presentationChamps([champ('Poids (en kg)'), champ('Prix (FCFA)', 'montant'), champ('Code (auto)')], 'XOF');
    expect(a.hint).toBe('En kg');
    expect([b.label, b.hint]).toEqual(['Prix (XOF)', 'Chiffres uniquement (espaces auto)']);
    expect(c.hint).toBe('Renseigner : code (auto)');
  });

  it('falls back on the catalogue wording when two labels collide', () => {
    const [a, b] = presentationChamps(
      [
        { cle: 'frais_a', libelle: 'Frais de', type: 'montant' },
        { cle: 'frais_b', libelle: 'Frais (FCFA)', type: 'montant' },
      ],
      'FCFA',
    );
    expect([a.label, b.label]).toEqual(['Frais de (FCFA)', 'Frais (FCFA)']);
  });

  it.each([
    ['Montant versé /', 'Montant versé'],
    ['Frais de', 'Frais'],
    ['Date et', 'Date'],
    ['Lieu : ...', 'Lieu'],
    ['Nom d’', 'Nom'],
  ])('cleans the end of "%s"', (entree, sortie) => {
    expect(nettoyerFinDeLibelle(entree)).toBe(sortie);
  });

  it('shortens summary labels without brackets', () => {
    expect(libelleCourtResume('Avancement (%)')).toBe('Avancement');
    expect(libelleCourtResume('(auto)')).toBe('(auto)');
  });

  it('estimates label widths by character class', () => {
    expect(largeurLibelleEm('N° registre / acte', true)).toBe(9.12);
    expect(largeurLibelleEm('MW@#%', false)).toBe(4.5);
    expect(largeurLibelleEm('Âge ml', false)).toBe(3.12);
  });
});
