import { describe, expect, it } from 'vitest';
import { NUMERO_SUPPORT, PREFIXE_WHATSAPP } from '../core/identity';
import { nomDossierApplication } from './dossierApplication';
import { construireLienWhatsApp } from './lienWhatsApp';

describe('application folder name', () => {
  it.each([
    ['MAVELO Civora Pro', 'MAVELO Civora Pro'],
    ['Élan Démo', 'Elan Demo'],
    ['  Caisse/Délégué: n°2  ', 'CaisseDelegue n2'],
    ['Mairie_Zone-3', 'Mairie_Zone-3'],
    ['***', 'MAVELO'],
    ['', 'MAVELO'],
  ])('%j gives %j', (nom, attendu) => {
    expect(nomDossierApplication(nom)).toBe(attendu);
  });
});

describe('WhatsApp link', () => {
  it('keeps only the digits of the recipient and encodes the message', () => {
    expect(construireLienWhatsApp('Bonjour & à bientôt ?', '+242 06 123 45 67')).toBe(
      `${PREFIXE_WHATSAPP}242061234567?text=Bonjour%20%26%20%C3%A0%20bient%C3%B4t%20%3F`,
    );
  });

  it.each(['', '   ', '+ ( ) -'])('uses the support number for %j', (numero) => {
    expect(construireLienWhatsApp('x', numero)).toBe(`${PREFIXE_WHATSAPP}${NUMERO_SUPPORT}?text=x`);
  });

  it('encodes line breaks of a multi-line summary', () => {
    expect(construireLienWhatsApp('*A*\n- B : 1', '1')).toBe(`${PREFIXE_WHATSAPP}1?text=*A*%0A-%20B%20%3A%201`);
  });
});
