import { describe, expect, it } from 'vitest';
import { rangeesFiche } from './ficheDisposition';

describe('record sheet rows', () => {
  const L = { long: true };
  const C = { long: false };
  it.each([
    [
      [C, C, C, L, C],
      [[0, 1], [2], [3], [4]],
    ],
    [
      [L, C, C],
      [[0], [1, 2]],
    ],
    [
      [C, L, L, C, C, C],
      [[0], [1], [2], [3, 4], [5]],
    ],
  ])('pairs short items around long ones', (elements, rangees) => {
    expect(rangeesFiche(elements)).toEqual(rangees);
  });
});
