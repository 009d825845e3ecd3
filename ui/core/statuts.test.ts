import { describe, expect, it } from 'vitest';
import { couleurStatut, motStatutCourt } from './statuts';

describe('status badges', () => {
  it.each([
    ['Signé & Délivré', 'Signé', undefined],
    ['Archivé', 'Clos', 'gris'],
    ['Urgence signalée', 'Déclaré', undefined],
    ['Réceptionné & En service', 'Actif', 'vert'],
    ['Suivi sanitaire actif', 'Actif', 'vert'],
    ['Mise en demeure remise', 'Mise', undefined],
    ['Partiellement mobilisé', 'Partiel', 'orange'],
    ['Clôturé', 'Clos', 'gris'],
    ['Payé en retard', 'Retard', 'vert'],
    ['Annulée', 'Annulé', 'rouge'],
    ['Signale', 'Déclaré', undefined],
    ['En   cours', 'En cours', 'orange'],
    ['Transmis Mairie', 'Transmis', undefined],
    ['Conforme & Assaini', 'Conforme', 'vert'],
    ['   ', '—', undefined],
    ['Abc def ghi jkl', 'Abc def ghi jkl', undefined],
  ])('%j → %j, %s', (texte, mot, couleur) => {
    expect(motStatutCourt(texte)).toBe(mot);
    expect(couleurStatut(texte)).toBe(couleur);
  });
});
