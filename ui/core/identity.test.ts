import { describe, expect, it } from 'vitest';
import { NOM_APPLICATION, VERSION_APPLICATION, IDENTIFIANT_APPLICATION } from './identity';

describe('identity', () => {
  it('reads the identity shared with the host build', () => {
    expect(NOM_APPLICATION).toBe('MAVELO Civora Pro');
    expect(VERSION_APPLICATION).toBe('2.1.0');
    expect(IDENTIFIANT_APPLICATION).toMatch(/^[a-z]+(\.[a-z]+)+$/);
  });
});
