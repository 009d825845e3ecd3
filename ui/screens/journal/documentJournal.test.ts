import { describe, expect, it } from 'vitest';
import { structureParDefaut } from '../../core/structure';
import type { EntreeJournal } from '../../core/journal';
import { documentJournal, horodatageAffiche, messageVerification } from './documentJournal';

const entree = (i: number): EntreeJournal => ({
  id: `id${i}`,
  horodatage: `2026-03-0${i}T10:15:0${i}.123Z`,
  utilisateur: 'proprietaire',
  action: 'CREATION',
  cible: `actes:${i}`,
  details: 'version=1',
  hash_precedent: '0'.repeat(64),
  hash_courant: `${i}`.repeat(64),
});

describe('audit journal document', () => {
  it('lists the entries as shown, with the verification message as subtitle when there is one', () => {
    const d = documentJournal({
      entrees: [entree(2), entree(1)],
      structure: structureParDefaut(),
      orientation: 'landscape',
      verification: '',
    });
    expect(d).toMatchObject({ titre: "Journal d'audit chaîné SHA-256", reference: 'AUD-CVR', signable: true, orientation: 'landscape' });
    expect(d.sousTitre).toBe('2 opération(s) horodatées et scellées');
    expect(d.lignes[0]).toEqual(['2026-03-02 10:15:02', 'proprietaire', 'CREATION', 'actes:2', '2222222222222222']);
    expect(d.alignements).toEqual(['left', 'left', 'left', 'left', 'left']);
    const verifie = documentJournal({
      entrees: [],
      structure: structureParDefaut(),
      orientation: 'portrait',
      verification: 'Chaîne SHA-256 intacte (0 entrées).',
    });
    expect(verifie.sousTitre).toBe('Chaîne SHA-256 intacte (0 entrées).');
  });

  it('words the verification outcome', () => {
    expect(messageVerification({ intact: true, total: 81 })).toBe('Chaîne SHA-256 intacte (81 entrées).');
    expect(messageVerification({ intact: false, total: 81, anomalieIndex: 4 })).toBe("Anomalie détectée à l'index 4.");
    expect(horodatageAffiche('2026-01-31T23:59:59.999Z')).toBe('2026-01-31 23:59:59');
  });
});
