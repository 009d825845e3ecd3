import { describe, expect, it } from 'vitest';
import { CATALOGUE } from '../../core/catalogue';
import { largeurColonneEm } from './largeursColonnes';

describe('wide list column widths', () => {
  it('leave room for the longest heading word', () => {
    expect(largeurColonneEm("Date d'enregistrement", 'date', true)).toBeGreaterThanOrEqual(16 * 0.55);
    expect(largeurColonneEm('Statut', 'statut', true)).toBe(6.5);
    // 1 950 000 FCFA and 30/11/2026 stay whole at 14 px with the normal padding.
    expect(largeurColonneEm('Prix', 'montant', true) * 14).toBeGreaterThanOrEqual(128);
    expect(largeurColonneEm('Date', 'date', true) * 14).toBeGreaterThanOrEqual(96);
  });

  it('fit the six columns of every module in a 1200 px window beside the side bar', () => {
    // The list's frame is 880 px wide there; less 36 (boxes) and 108 (actions), at 14 px.
    const disponibleEm = (880 - 36 - 108) / 14;
    for (const m of CATALOGUE) {
      const total = m.colonnes.slice(0, 6).reduce((s, k, i) => {
        const c = m.champs.find((f) => f.cle === k)!;
        return s + largeurColonneEm(c.libelle, c.type, c.court, i === 0);
      }, 0);
      expect(total, m.id).toBeLessThanOrEqual(disponibleEm);
    }
  });
});
