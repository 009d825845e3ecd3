import { describe, expect, it } from 'vitest';
import { ordonnerComptes } from './ordreComptes';

describe('accounts table order', () => {
  it('lists the owner first, then by name as read, accents and case aside', () => {
    const comptes = [
      { identifiant: 'zoe', nom_complet: 'Zoé Mabiala', role: 'operateur' },
      { identifiant: 'eric', nom_complet: 'éric Nganga', role: 'lecteur' },
      { identifiant: 'delegue', nom_complet: 'Délégué', role: 'proprietaire' },
      { identifiant: 'ben2', nom_complet: 'Bénédicte Okemba', role: 'operateur' },
      { identifiant: 'ben1', nom_complet: 'Bénédicte Okemba', role: 'lecteur' },
      { identifiant: 'agent10', nom_complet: '', role: 'operateur' },
      { identifiant: 'agent9', nom_complet: '', role: 'operateur' },
    ];
    expect(ordonnerComptes(comptes).map((c) => c.identifiant)).toEqual(['delegue', 'agent9', 'agent10', 'ben1', 'ben2', 'eric', 'zoe']);
  });
});
