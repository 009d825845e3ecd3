import { describe, expect, it } from 'vitest';
import { estClasseTelephone } from './classeAppareil';
import { clavierOuvert } from './clavierTelephone';

describe('device class', () => {
  it.each([
    [900, 450, true, true],
    [900, 600, true, false],
    [1000, 450, true, false],
    [900, 450, false, false],
    [639, 900, false, true],
    [640, 900, false, false],
  ])('%i × %i, coarse pointer %s → phone %s', (largeur, hauteur, pointeurGrossier, attendu) => {
    expect(estClasseTelephone({ largeur, hauteur, pointeurGrossier })).toBe(attendu);
  });

  it('notices the keyboard only below 640 px', () => {
    const champ = { tagName: 'INPUT', type: 'text' } as unknown as Element;
    const caseACocher = { tagName: 'INPUT', type: 'checkbox' } as unknown as Element;
    const base = { largeurFenetre: 360, hauteurFenetre: 740, hauteurVisible: 740, elementActif: null };
    expect(clavierOuvert(base)).toBe(false);
    expect(clavierOuvert({ ...base, hauteurVisible: 500 })).toBe(true);
    expect(clavierOuvert({ ...base, elementActif: champ })).toBe(true);
    expect(clavierOuvert({ ...base, elementActif: caseACocher })).toBe(false);
    expect(clavierOuvert({ ...base, largeurFenetre: 800, elementActif: champ })).toBe(false);
  });
});
