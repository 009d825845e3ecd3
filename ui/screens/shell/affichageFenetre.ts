// Keeps the device class, the layout and the phone keyboard in step with the window.
import { useEffect, useState } from 'preact/hooks';
import { dispositionPourLargeur, estClasseTelephone, lireFenetre, type Disposition } from './classeAppareil';
import { surveillerClavier } from './clavierTelephone';

export const CLASSE_TELEPHONE = 'mavelo-apk-phone';

export interface EtatFenetre {
  telephone: boolean;
  disposition: Disposition;
  clavierOuvert: boolean;
}

function mesurer(): Omit<EtatFenetre, 'clavierOuvert'> {
  const f = lireFenetre(window);
  return { telephone: estClasseTelephone(f), disposition: dispositionPourLargeur(f.largeur) };
}

export function useFenetre(): EtatFenetre {
  const [etat, setEtat] = useState<EtatFenetre>(() => ({ ...mesurer(), clavierOuvert: false }));
  useEffect(() => {
    const racine = document.documentElement;
    const actualiser = () => {
      const m = mesurer();
      racine.classList.toggle(CLASSE_TELEPHONE, m.telephone);
      setEtat((e) => (e.telephone === m.telephone && e.disposition === m.disposition ? e : { ...e, ...m }));
    };
    actualiser();
    window.addEventListener('resize', actualiser);
    window.addEventListener('orientationchange', actualiser);
    const arreterClavier = surveillerClavier(window, (ouvert) => setEtat((e) => ({ ...e, clavierOuvert: ouvert })));
    return () => {
      window.removeEventListener('resize', actualiser);
      window.removeEventListener('orientationchange', actualiser);
      arreterClavier();
    };
  }, []);
  return etat;
}
