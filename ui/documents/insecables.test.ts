import { describe, expect, it } from 'vitest';
import { resteSurUneLigne } from './insecables';

describe('values kept on one line in a document', () => {
  it.each([
    ['05/01/2027', true],
    [' 05/01/2027 ', true],
    ['05/01/2027 et 06/01/2027', false],
    ['Bloc A / Zone 3', false],
    ['2027', false],
    [20270105, false],
    [undefined, false],
  ])('%j → %s', (valeur, attendu) => {
    expect(resteSurUneLigne(valeur)).toBe(attendu);
  });
});
