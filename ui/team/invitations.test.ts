import { describe, expect, it } from 'vitest';
import {
  ajouterInvitation,
  creerInvitation,
  genererCodeInvitation,
  invitationAffichee,
  invitationsSurAdresse,
  listeInvitationsLue,
  messageInvitation,
  trouverInvitation,
  validerInvitation,
  type Invitation,
} from './invitations';

// The message shows the expiry in local time: fixed here to the office's zone (UTC+1).
process.env.TZ = 'Africa/Brazzaville';

const destinataire = { collaborateurId: 'c1', identifiant: 'awa', nomComplet: 'Awa Ndinga', telephoneWhatsapp: '+242 06 123 45 67' };
const cree = new Date('2026-03-02T09:05:00.000Z');
const invitation = (statut = 'active', code = '042917'): Invitation => ({
  ...creerInvitation(destinataire, 'http://192.168.1.20:8787/', cree, code),
  statut,
});
const expiration = Date.parse('2026-03-02T09:20:00.000Z');

describe('validerInvitation', () => {
  it.each<[string, Invitation, string, number, string | null]>([
    ['valid with the typed code trimmed', invitation(), ' 042917 ', cree.getTime(), null],
    ['at the expiry instant itself', invitation(), '042917', expiration, null],
    [
      'one millisecond after expiry',
      invitation(),
      '042917',
      expiration + 1,
      'Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire.',
    ],
    ['a wrong code', invitation(), '042918', cree.getTime(), "Code d'invitation incorrect."],
    ['cancelled, before anything else', invitation('annulee'), '000000', expiration + 1, 'Cette invitation a été annulée.'],
    [
      'used, even once expired and with a wrong code',
      invitation('consommee'),
      '000000',
      expiration + 1,
      'Cette invitation a déjà été utilisée.',
    ],
    [
      'expired before the code is compared',
      invitation(),
      '000000',
      expiration + 1,
      'Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire.',
    ],
    ['reserved by the LAN server counts as active', invitation('reservee'), '042917', expiration, null],
    [
      'an unreadable expiry counts as past',
      { ...invitation(), expire_le: 'bientôt' },
      '042917',
      cree.getTime(),
      'Cette invitation de 15 minutes a expiré. Demandez-en une nouvelle au propriétaire.',
    ],
  ])('%s', (_cas, inv, saisi, maintenant, raison) => {
    expect(validerInvitation(inv, saisi, maintenant)).toEqual(raison === null ? { valide: true } : { valide: false, raison });
  });
});

describe('invitation codes and records', () => {
  it.each([
    ['a value below 100,000 is padded', [42], '000042'],
    ['the top of the range', [999_999], '999999'],
    ['a multiple of a million wraps to zeros', [4_293_000_000 - 1_000_000], '000000'],
    ['a draw in the uneven top slice is drawn again', [4_294_967_295, 4_294_000_000, 123], '000123'],
  ])('%s', (_cas, tirages, attendu) => {
    const suite = [...tirages];
    expect(genererCodeInvitation(() => suite.shift()!)).toBe(attendu);
    expect(suite).toEqual([]);
  });

  it('builds the link and the 15-minute window from the base address', () => {
    expect(invitation()).toEqual({
      code: '042917',
      collaborateur_id: 'c1',
      identifiant: 'awa',
      nom_complet: 'Awa Ndinga',
      telephone_whatsapp: '+242 06 123 45 67',
      lien_local: 'http://192.168.1.20:8787/rejoindre-equipe?invite=042917',
      cree_le: '2026-03-02T09:05:00.000Z',
      expire_le: '2026-03-02T09:20:00.000Z',
      expire_le_ms: expiration,
      statut: 'active',
    });
  });

  it('shows a link only while sharing runs at a known address, and then on that address', () => {
    const inv = { ...invitation(), lien_local: 'mavelo://app/rejoindre-equipe?invite=042917' };
    expect(invitationAffichee(inv, { actif: false, url_base: 'http://192.168.1.20:47820' }).lien_local).toBe('');
    expect(invitationAffichee(inv, { actif: true, url_base: '' }).lien_local).toBe('');
    expect(invitationAffichee(inv, { actif: true, url_base: 'http://192.168.1.20:47820/' }).lien_local).toBe(
      'http://192.168.1.20:47820/rejoindre-equipe?invite=042917',
    );
    expect(inv.lien_local).toBe('mavelo://app/rejoindre-equipe?invite=042917');
    // Made while sharing is off: no link is stored until the server's address is known.
    expect(creerInvitation(destinataire, '', cree, '042917').lien_local).toBe('');
  });

  it('moves the stored links onto the server address once sharing starts', () => {
    const avant = [
      { ...invitation('active', '111111'), lien_local: '' },
      { ...invitation('consommee', '222222'), lien_local: 'mavelo://app/rejoindre-equipe?invite=222222' },
    ];
    expect(invitationsSurAdresse(avant, 'http://192.168.1.20:47820/')?.map((i) => [i.code, i.statut, i.lien_local])).toEqual([
      ['111111', 'active', 'http://192.168.1.20:47820/rejoindre-equipe?invite=111111'],
      ['222222', 'consommee', 'http://192.168.1.20:47820/rejoindre-equipe?invite=222222'],
    ]);
    // Already there: nothing to write.
    expect(invitationsSurAdresse(invitationsSurAdresse(avant, 'http://192.168.1.20:47820')!, 'http://192.168.1.20:47820')).toBeNull();
  });

  it('keeps the 30 newest: the 31st drops the oldest, whose code is then not found', () => {
    let liste: Invitation[] = [];
    for (let i = 0; i < 31; i++) liste = ajouterInvitation(liste, invitation('active', String(100_000 + i)));
    expect(liste).toHaveLength(30);
    expect(liste[0].code).toBe('100030');
    expect(trouverInvitation(liste, '100000')).toBeUndefined();
    expect(trouverInvitation(liste, '100001')?.code).toBe('100001');
  });

  it('finds the newest of two invitations sharing a code', () => {
    const liste = ajouterInvitation([invitation('consommee')], { ...invitation(), collaborateur_id: 'c2' });
    expect(trouverInvitation(liste, '042917')?.collaborateur_id).toBe('c2');
  });

  it('reads a stored list defensively and keeps what other versions wrote', () => {
    const stockee = [
      { ...invitation('reservee'), session_lan: 'x' },
      'texte',
      null,
      { code: 7 },
      { code: '000001', expire_le_ms: 'demain' },
    ];
    const lue = listeInvitationsLue(stockee);
    expect(lue.map((i) => [i.code, i.statut])).toEqual([
      ['042917', 'reservee'],
      ['000001', 'active'],
    ]);
    expect(lue[0]).toMatchObject({ session_lan: 'x' });
    expect(listeInvitationsLue({ 0: invitation() })).toEqual([]);
    expect(listeInvitationsLue(Array.from({ length: 500 }, () => invitation()))).toHaveLength(30);
  });
});

describe('messageInvitation', () => {
  it('writes the eighteen lines with the local expiry time', () => {
    expect(messageInvitation('MAVELO Civora Pro', invitation(), 'Wi-Fi Équipe', 'Delphine Mabiala').split('\n')).toEqual([
      "*MAVELO | Invitation à rejoindre l'équipe*",
      '',
      'Bonjour *Awa Ndinga*,',
      '',
      'Votre accès collaborateur à *MAVELO Civora Pro* est prêt.',
      '',
      "*1. Rejoignez le Wi-Fi de l'équipe*",
      "Connectez votre appareil à Wi-Fi Équipe. L'appareil maître doit être allumé et le partage local actif.",
      '',
      '*2. Ouvrez votre invitation*',
      'http://192.168.1.20:8787/rejoindre-equipe?invite=042917',
      "Code d'invitation : *042917*",
      "Valable jusqu'à *10:20*, soit 15 minutes après sa génération.",
      '',
      '*3. Connectez-vous à votre compte*',
      "Sur « Rejoindre l'équipe », saisissez le code d'invitation. Sur « Connexion collaborateur », utilisez votre identifiant *awa*, votre mot de passe et votre PIN personnel à six chiffres.",
      '',
      'Si votre invitation a expiré, demandez-en une nouvelle à Delphine Mabiala.',
    ]);
  });

  it('names the team network when no Wi-Fi name is given', () => {
    expect(messageInvitation('X', invitation(), '  ', 'Y').split('\n')[7]).toBe(
      "Connectez votre appareil à le réseau Wi-Fi de l'équipe. L'appareil maître doit être allumé et le partage local actif.",
    );
  });
});
